/*
 * Builds one wave's column once, in the constructor, and refills it on each display call. display
 * asks hasArrived a single time and lets the answer choose the large text, the unit's visibility
 * and the progress track's opacity, so the three can't disagree. The wave's own colour is fixed at
 * construction, while the muted and track colours come with each call.
 */
#include "ui/cards/wave_countdown_channel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "ui/cards/card_parts.h"
#include "ui/cards/wave_countdown_texts.h"

namespace varnek {

using card_parts::styleLabel;

WaveCountdownChannel::WaveCountdownChannel(QColor columnColor, const QString& objectPrefix,
                                           QWidget* parent)
    : QWidget(parent),
      m_columnColor(columnColor),
      m_bar(new card_parts::Swatch(QSize(3, 12), 1.5, this)),
      m_label(new QLabel(this)),
      m_clock(new QLabel(this)),
      m_number(new QLabel(this)),
      m_unit(new QLabel(this)),
      m_progress(new card_parts::ProgressTrack(this)) {
    m_bar->setColor(columnColor);
    m_label->setObjectName(objectPrefix + QStringLiteral("Label"));
    m_clock->setObjectName(objectPrefix + QStringLiteral("Clock"));
    m_number->setObjectName(objectPrefix + QStringLiteral("Number"));
    m_unit->setObjectName(objectPrefix + QStringLiteral("Unit"));
    m_progress->setObjectName(objectPrefix + QStringLiteral("Progress"));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    top->addWidget(m_bar, 0, Qt::AlignVCenter);
    top->addWidget(m_label);
    top->addStretch(1);
    top->addWidget(m_clock);

    auto* figures = new QHBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(4);
    // A shared baseline keeps the small unit level with the foot of the large text beside it.
    figures->addWidget(m_number, 0, Qt::AlignBaseline);
    figures->addWidget(m_unit, 0, Qt::AlignBaseline);
    figures->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(top);
    column->addLayout(figures);
    column->addWidget(m_progress);
}

void WaveCountdownChannel::display(const Shown& shown) {
    const bool arrived = wave_countdown::hasArrived(shown.remaining);
    m_label->setText(shown.label);
    styleLabel(*m_label, m_columnColor, 12, true);
    m_clock->setText(shown.clock);
    styleLabel(*m_clock, shown.mutedColor, 11);
    if (arrived) {
        m_number->setText(shown.arrivedWord);
        styleLabel(*m_number, shown.mutedColor, 22, true);
    } else {
        // Rounded up, so 12.3 s left reads 13. In the last millisecond before arrival it reads 0.
        m_number->setText(QString::number(wave_countdown::ceilSeconds(shown.remaining)));
        styleLabel(*m_number, m_columnColor, 30, true);
    }
    m_unit->setText(shown.secondsUnit);
    styleLabel(*m_unit, shown.mutedColor, 11);
    m_unit->setVisible(!arrived);
    // With a travel time of 40 s and 10 s left the track stands at 0.75; once the wave is in, it
    // is full and paler.
    m_progress->setValue(wave_countdown::progress(shown.remaining, shown.travelS),
                         withOpacity(m_columnColor, arrived ? 0.45 : 0.90), shown.trackColor);
}

}  // namespace varnek
