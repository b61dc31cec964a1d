#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace varnek {

class Clock;
class ClockTimer;

// The phases of one drawn frame, in microseconds of the monotonic clock. On Qt Widgets the
// frame starts when the window handles its update request, "build" spans the paint events
// and "raster" the flush of the backing store that follows them.
struct FrameTiming {
    qint64 vsyncStartUs = 0;
    qint64 buildStartUs = 0;
    qint64 buildFinishUs = 0;
    qint64 rasterStartUs = 0;
    qint64 rasterFinishUs = 0;
};

// How smoothly the interface renders: off until enable(), then the statistics of the last
// second are published four times a second, and optionally summed up on the console at most
// once a second. There is no way back to off.
class FrameStats : public QObject {
    Q_OBJECT
public:
    // The display's refresh rate in Hz, or none when there is no display to ask.
    using RefreshRateReader = std::function<std::optional<double>()>;

    static constexpr int kMaxStoredTimings = 480;
    static constexpr qint64 kPublishIntervalMs = 250;

    FrameStats(Clock& clock, RefreshRateReader readRefreshRate, QObject* parent = nullptr);
    ~FrameStats() override;

    // The process's statistics, measuring the application's windows on the system clock.
    static FrameStats& instance();

    // Switches statistics on: installs the frame hooks and the 250 ms publisher once.
    void enable();

    // The frame-timings callback: stores the batch while statistics are on.
    void onTimings(std::span<const FrameTiming> batch);

    void setRendererLabel(QString label) { m_rendererLabel = std::move(label); }
    void setLogToConsole(bool logToConsole) { m_logToConsole = logToConsole; }

    bool enabled() const { return m_enabled; }
    double refreshHz() const { return m_refreshHz; }
    double fps() const { return m_fps; }
    double avgTotalMs() const { return m_avgTotalMs; }
    double p95TotalMs() const { return m_p95TotalMs; }
    double avgBuildMs() const { return m_avgBuildMs; }
    double avgRasterMs() const { return m_avgRasterMs; }
    int jankCount() const { return m_jankCount; }
    const QString& rendererLabel() const { return m_rendererLabel; }
    bool logToConsole() const { return m_logToConsole; }

    // The console summary of the published figures.
    QString summaryLine() const;

Q_SIGNALS:
    // The published figures or the refresh rate changed.
    void changed();

private:
    void publish();
    void refreshRate();
    void onMetricsChanged();
    void observeDisplays();

    Clock& m_clock;
    RefreshRateReader m_readRefreshRate;

    bool m_enabled = false;
    double m_refreshHz = 60;
    double m_fps = 0;
    double m_avgTotalMs = 0;
    double m_p95TotalMs = 0;
    double m_avgBuildMs = 0;
    double m_avgRasterMs = 0;
    int m_jankCount = 0;
    QString m_rendererLabel;
    bool m_logToConsole = false;

    qint64 m_lastConsoleMs = 0;
    bool m_refreshRateRead = false;
    bool m_hooksInstalled = false;
    std::deque<FrameTiming> m_timings;  // oldest first
    std::unique_ptr<ClockTimer> m_publishTimer;
};

}  // namespace varnek
