/*
 * Shows the waveform card: two text lines above a canvas that hands its painting to a
 * StationWaveformPainter. The constructor only builds and arranges the widgets; texts, colours and
 * the trace arrive with refresh, which has to run before the card shows anything useful. Each
 * refresh makes a new painter from the history and the theme, and the canvas decides whether it
 * differs enough to be drawn.
 */
#include "ui/station_waveform/station_waveform_chart.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/language/view_language.h"
#include "ui/local_station/local_station_views.h"
#include "ui/station_waveform/station_waveform_texts.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kChartPadding = 16;
constexpr double kChartTitlePx = 15;
constexpr double kChartSubtitlePx = 12;
constexpr double kChartCollectingPx = 13;

}  // namespace

StationWaveformCanvas::StationWaveformCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("waveformCanvas"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(40);
}

void StationWaveformCanvas::setPainter(StationWaveformPainter painter) {
    // Has to be asked before the move, while the old painter is still there to compare with. The
    // first painter always counts as a change.
    const bool changed = !m_painter || painter.shouldRepaint(*m_painter);
    // Stored even when no repaint is needed, so the next comparison is made with the latest
    // painter.
    m_painter = std::move(painter);
    if (changed) {
        update();
    }
}

void StationWaveformCanvas::paintEvent(QPaintEvent*) {
    // Until the first setPainter there is nothing to draw, and the canvas stays empty.
    if (!m_painter) {
        return;
    }
    QPainter painter(this);
    m_painter->paint(painter, QSizeF(size()));
}

// The collecting label is a child of the canvas, so m_canvas must be declared before m_collecting
// in the class: members are initialised in the order of declaration.
StationWaveformChart::StationWaveformChart(QWidget* parent)
    : CardFrame(parent),
      m_title(local_station_views::plainLabel(this, QColor(), kChartTitlePx, true)),
      m_subtitle(local_station_views::plainLabel(this, QColor(), kChartSubtitlePx)),
      m_canvas(new StationWaveformCanvas(this)),
      m_collecting(local_station_views::plainLabel(m_canvas, QColor(), kChartCollectingPx)) {
    setObjectName(QStringLiteral("waveformChart"));
    m_title->setObjectName(QStringLiteral("chartTitle"));
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("chartSubtitle"));
    m_subtitle->setWordWrap(true);
    m_collecting->setObjectName(QStringLiteral("collecting"));
    m_collecting->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(m_canvas))->addWidget(m_collecting);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kChartPadding, 14, kChartPadding, kChartPadding);
    column->setSpacing(6);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    column->addSpacing(4);
    column->addWidget(m_canvas, 1);
}

void StationWaveformChart::setTopInset(int inset) {
    // The inset is added to the fixed 14, not to the current margin, so repeated calls do not pile
    // up: 50 gives 64 each time, and 0 restores the margin set in the constructor.
    layout()->setContentsMargins(kChartPadding, 14 + inset, kChartPadding, kChartPadding);
}

void StationWaveformChart::refresh(QList<SynthSecond> history) {
    const AppTheme& theme = *viewTheme(*this);
    const ColorScheme& colors = theme.colors;
    const TextLanguage language = viewLanguage(*this);
    // Texts and colours are all set again on each call, so a change of language or theme shows
    // with the next refresh.
    setColors(colors.surfaceContainer, withOpacity(colors.outlineVariant, 0.5));
    m_title->setText(station_waveform_texts::kChartTitle.in(language).toString());
    card_parts::styleLabel(*m_title, colors.onSurface, kChartTitlePx, true);
    m_subtitle->setText(station_waveform_texts::kChartSubtitle.in(language).toString());
    card_parts::styleLabel(*m_subtitle, colors.onSurfaceVariant, kChartSubtitlePx);
    m_collecting->setText(station_waveform_texts::kCollecting.in(language).toString());
    card_parts::styleLabel(*m_collecting, colors.onSurfaceVariant, kChartCollectingPx);
    // Must stay above the setPainter call, which moves the history away.
    m_collecting->setVisible(history.isEmpty());
    m_canvas->setPainter(StationWaveformPainter(std::move(history), colors.primary,
                                                withOpacity(colors.onSurfaceVariant, 0.35),
                                                colors.onSurfaceVariant));
}

}  // namespace varnek
