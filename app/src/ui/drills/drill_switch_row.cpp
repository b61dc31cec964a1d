/*
 * Sets a title and subtitle beside a check box and passes the user's clicks on it to the owner.
 * The check box holds the only copy of the state, which the owner writes with setOn.
 */
#include "ui/drills/drill_switch_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/text_layout/clamped_text.h"

namespace varnek {

DrillSwitchRow::DrillSwitchRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_box(new QCheckBox(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        new ClampedText(title, TextRole::bodyLarge, ClampedText::Ink::normal, 2, this));
    texts->addWidget(
        new ClampedText(subtitle, TextRole::bodySmall, ClampedText::Ink::muted, 2, this));
    row->addLayout(texts, 1);
    m_box->setAccessibleName(title);
    m_box->setAccessibleDescription(subtitle);
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    // clicked and not toggled: Qt does not emit clicked for setChecked, so setOn cannot come back
    // as a flip.
    connect(m_box, &QCheckBox::clicked, this, &DrillSwitchRow::flipped);
}

bool DrillSwitchRow::isOn() const {
    return m_box->isChecked();
}

void DrillSwitchRow::setOn(bool on) {
    // Also silences toggled for code connected through box(), until the end of this function.
    const QSignalBlocker quiet(m_box);
    m_box->setChecked(on);
}

}  // namespace varnek
