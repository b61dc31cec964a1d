/*
 * Wraps the waveform view in a widget without margins, passes its close button on as a signal and
 * suggests a size that follows the primary screen.
 */
#include "ui/station_waveform/station_waveform_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "services/feed/catalog_feed.h"
#include "ui/station_waveform/station_waveform_view.h"

namespace varnek {

StationWaveformWindow::StationWaveformWindow(ProviderScope& scope, Station station, QWidget* parent)
    : QWidget(parent),
      m_view(new StationWaveformView(
          scope, std::move(station), nullptr, [this] { Q_EMIT closeRequested(); }, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

// A 1280 × 800 screen reaches both upper limits, 1180 × 760; 1024 × 600 gives 992 × 568.
QSize StationWaveformWindow::contentSizeFor(const QSize& screen) {
    return {std::clamp(screen.width() - 32, 320, 1180), std::clamp(screen.height() - 32, 360, 760)};
}

QSize StationWaveformWindow::sizeHint() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return contentSizeFor(screen ? screen->size() : QSize(1280, 800));
}

}  // namespace varnek
