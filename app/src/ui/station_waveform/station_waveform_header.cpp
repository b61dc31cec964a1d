/*
 * Shows a station's name, place and latest reading beside three buttons. The station is fixed at
 * construction, while everything that changes comes in through refresh, which also sets texts and
 * colours anew for the current language and theme. The buttons change nothing here themselves:
 * they call the owner's functions, and the header shows a new state only when the owner passes it
 * to refresh.
 */
#include "ui/station_waveform/station_waveform_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "theme/app_font.h"
#include "ui/cards/card_parts.h"
#include "ui/language/view_language.h"
#include "ui/local_station/local_station_views.h"
#include "ui/station_waveform/station_waveform_texts.h"
#include "ui/text_layout/elided_label.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

namespace waveform_texts = station_waveform_texts;

// Compared with the unrounded value: 99.94 is shown as "99.9 gal", 99.96 still gets a decimal and
// becomes "100.0 gal", and 123.4 becomes "123 gal".
constexpr double kPgaWithoutDecimalsFrom = 100.0;
constexpr double kHeaderTitlePx = 18;
constexpr double kHeaderLinePx = 12;
constexpr double kHeaderBadgePx = 13;

// A one-line label that cuts its plain text with an ellipsis.
ElidedLabel* elidedLine(QWidget* parent) {
    auto* label = new ElidedLabel(parent);
    label->setFont(withAppFont(QFont()));
    return label;
}

}  // namespace

StationWaveformHeader::StationWaveformHeader(Station station, std::function<void()> onClose,
                                             std::function<void(bool)> onToggle,
                                             std::function<void()> onRefresh, QWidget* parent)
    : QWidget(parent),
      m_station(std::move(station)),
      m_title(elidedLine(this)),
      m_where(local_station_views::plainLabel(this, QColor(), kHeaderLinePx)),
      m_badge(new card_parts::Pill(this)),
      m_status(elidedLine(this)),
      m_toggle(new IconButton(QStringLiteral("autorenew"), QString(), this)),
      m_refreshFrame(new IconButton(QStringLiteral("refresh"), QString(), this)),
      m_close(new IconButton(QStringLiteral("close"), QString(), this)) {
    setObjectName(QStringLiteral("waveformHeader"));
    m_title->setObjectName(QStringLiteral("title"));
    m_where->setObjectName(QStringLiteral("where"));
    m_where->setWordWrap(true);
    m_badge->setObjectName(QStringLiteral("pgaBadge"));
    m_status->setObjectName(QStringLiteral("status"));
    m_toggle->setObjectName(QStringLiteral("autoRefresh"));
    m_refreshFrame->setObjectName(QStringLiteral("refreshFrame"));
    m_close->setObjectName(QStringLiteral("close"));
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setFont(withAppFont(QFont()));
    card_parts::styleLabel(*m_badge, QColor(), kHeaderBadgePx, true);

    // A station without a name is titled by its id. Neither changes later, so refresh only
    // restyles the title.
    m_title->setText(m_station.name.isEmpty() ? m_station.id : m_station.name);
    // Passes the state the user wants, the opposite of the one last shown. m_autoRefresh is not
    // flipped here; it follows with the next refresh, so the button never runs ahead of the owner.
    // None of the three callbacks is checked before use, so each must hold a function.
    connect(m_toggle, &IconButton::clicked, this,
            [this, onToggle = std::move(onToggle)] { onToggle(!m_autoRefresh); });
    connect(m_refreshFrame, &IconButton::clicked, this, std::move(onRefresh));
    connect(m_close, &IconButton::clicked, this, std::move(onClose));

    auto* reading = new QHBoxLayout;
    reading->setSpacing(8);
    reading->addWidget(m_badge);
    reading->addWidget(m_status, 1);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(m_title);
    text->addWidget(m_where);
    text->addLayout(reading);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addLayout(text, 1);
    for (IconButton* button : {m_toggle, m_refreshFrame, m_close}) {
        // Aligned to the top, the buttons stay level with the title when the place line wraps and
        // the header grows.
        row->addWidget(button, 0, Qt::AlignTop);
    }
}

QString StationWaveformHeader::pgaBadgeText(const State& state) {
    // The dash appears both when the state says there is no reading and when the value itself is
    // absent, so the dereference below always finds a value.
    if (!state.hasPga || !state.pga) {
        return QStringLiteral("—");
    }
    const int decimals = *state.pga < kPgaWithoutDecimalsFrom ? 1 : 0;
    return QString::number(*state.pga, 'f', decimals) + QStringLiteral(" gal");
}

void StationWaveformHeader::refresh(const State& state) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    const TextLanguage language = viewLanguage(*this);
    // Kept for the toggle's click handler, which sends the opposite of it.
    m_autoRefresh = state.autoRefresh;

    card_parts::styleLabel(*m_title, colors.onSurface, kHeaderTitlePx, true);
    QString where = waveform_texts::kStation.in(language).toString() + m_station.id +
                    QStringLiteral(" · ") + m_station.kind.toUpper();
    // The latitude decides for both coordinates: if it is not finite, the line ends after the
    // station's kind. Otherwise 35.6812 and 139.7671 add " · 35.68N 139.77E".
    if (std::isfinite(m_station.lat)) {
        where += QStringLiteral(" · %1N %2E")
                     .arg(QString::number(m_station.lat, 'f', 2),
                          QString::number(m_station.lon, 'f', 2));
    }
    m_where->setText(where);
    card_parts::styleLabel(*m_where, colors.onSurfaceVariant, kHeaderLinePx);

    m_badge->setText(pgaBadgeText(state));
    if (state.hasPga) {
        m_badge->setColors(colors.primaryContainer, colors.onPrimaryContainer);
    } else {
        m_badge->setColors(colors.surfaceContainerHighest, colors.onSurfaceVariant);
    }
    // Until the state carries a status text, the line says that the station is initializing.
    m_status->setText(
        state.statusText.value_or(waveform_texts::kInitializing.in(language).toString()));
    card_parts::styleLabel(*m_status, colors.onSurfaceVariant, kHeaderLinePx);

    // The icon shows the present state and the label names what a click will do: while refreshing
    // runs, the icon is the turning arrows and the label offers to pause.
    m_toggle->setIcon(state.autoRefresh ? QStringLiteral("autorenew") : QStringLiteral("pause"));
    m_toggle->setLabel(
        (state.autoRefresh ? waveform_texts::kPauseAutoRefresh : waveform_texts::kResumeAutoRefresh)
            .in(language)
            .toString());
    m_refreshFrame->setLabel(waveform_texts::kRefreshOneFrame.in(language).toString());
    m_close->setLabel(waveform_texts::kClose.in(language).toString());
}

}  // namespace varnek
