/*
 * Holds a title and a control in one grid and moves them between one line and two as the width
 * crosses kSideBySideFrom. Each resize compares the wanted form with m_sideBySide, and arrange
 * runs only when they differ.
 */
#include "ui/settings/controls/titled_row.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>

#include "theme/app_font.h"

namespace varnek {

TitledRow::TitledRow(const QString& title, QWidget* control, QWidget* parent)
    : QWidget(parent),
      m_title(new QLabel(title, this)),
      m_control(control),
      m_grid(new QGridLayout(this)) {
    QFont titleFont = withAppFont(m_title->font());
    titleFont.setPixelSize(kTitlePx);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    control->setParent(this);
    // A name the control already has is kept.
    if (control->accessibleName().isEmpty()) {
        control->setAccessibleName(title);
    }
    m_grid->setContentsMargins(0, 2, 0, 2);
    m_grid->setHorizontalSpacing(kGap);
    m_grid->setVerticalSpacing(4);
    // This also sets m_sideBySide, so a first resize below 360 pixels counts as a change and
    // stacks the two.
    arrange(true);
}

void TitledRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kSideBySideFrom;
    if (wide != m_sideBySide) {
        arrange(wide);
    }
}

void TitledRow::arrange(bool sideBySide) {
    m_sideBySide = sideBySide;
    // Both are taken out first, as the control changes its cell; removeWidget leaves them children
    // of the row.
    m_grid->removeWidget(m_title);
    m_grid->removeWidget(m_control);
    m_grid->setColumnStretch(0, 0);
    m_grid->setColumnStretch(1, 0);
    if (sideBySide) {
        m_grid->addWidget(m_title, 0, 0);
        m_grid->addWidget(m_control, 0, 1);
        m_grid->setColumnStretch(0, 1);
    } else {
        m_grid->addWidget(m_title, 0, 0);
        m_grid->addWidget(m_control, 1, 0);
        m_grid->setColumnStretch(0, 1);
    }
}

}  // namespace varnek
