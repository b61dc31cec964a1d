#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "models/station.h"
#include "services/station_waveform/station_waveform_service.h"

namespace varnek {

class CatalogFeed;
class ClockTimer;
class ProviderScope;
class StationWaveformChart;
class StationWaveformHeader;

// The whole content of a station waveform window: the header with the station, its PGA, a
// status line and three buttons, over the card with the synthetic oscillation. It reads a
// frame at once and then every second while auto refresh is on; paused, the feed stream is
// closed and a frame comes only when asked for. Errors are shown as status, never thrown.
class StationWaveformView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshMs = 1'000;
    // From this width the header floats over the chart's top edge; below it stands above.
    static constexpr int kWideFrom = 640;

    // feed: the feed client to read, or none for a new one of the signed-in account. The view
    // owns its service, which disposes the feed.
    StationWaveformView(ProviderScope& scope, Station station, std::unique_ptr<CatalogFeed> feed,
                        std::function<void()> onClose, QWidget* parent = nullptr);
    ~StationWaveformView() override;

    QSize sizeHint() const override { return {960, 560}; }

    bool autoRefresh() const { return m_autoRefresh; }
    const std::optional<QString>& statusText() const { return m_statusText; }
    const StationWaveformService& service() const { return *m_service; }
    StationWaveformHeader* header() const { return m_header; }
    StationWaveformChart* chart() const { return m_chart; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> start();
    QCoro::Task<void> tick();
    void apply(const std::optional<StationWaveformFrame>& frame);
    void toggle(bool autoRefresh);
    void startRefreshTimer();
    void rebuild();
    void arrange();

    Station m_station;
    std::unique_ptr<StationWaveformService> m_service;
    std::unique_ptr<ClockTimer> m_refreshTimer;
    std::optional<double> m_pga;
    bool m_hasPga = false;
    bool m_autoRefresh = true;
    bool m_busy = false;
    std::optional<QString> m_statusText;
    StationWaveformHeader* m_header = nullptr;
    StationWaveformChart* m_chart = nullptr;
};

}  // namespace varnek
