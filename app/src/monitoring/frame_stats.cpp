/*
 * Collects frame timings and turns the latest second of them into a frame rate, averages, a 95th
 * percentile and a jank count. Control starts with enable(), which installs the probe and the
 * publishing timer; batches arriving earlier are dropped. The probe feeds a bounded queue through
 * onTimings, and each timer tick lets publish() recompute the figures from that queue and emit
 * changed(). Display signals update the refresh rate, from which the jank limit is derived.
 */
#include "monitoring/frame_stats.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

#include "clock/clock.h"
#include "monitoring/frame_timing_probe.h"

namespace varnek {

namespace {

constexpr qint64 kWindowUs = 1'000'000;
// The comparison is strictly greater, so a line may follow once 1000 ms have passed.
constexpr qint64 kConsoleIntervalMs = 999;
// A frame is janky beyond one and a half frame budgets: at 60 Hz the budget is about 16.67 ms and
// the limit 25 ms.
constexpr double kJankBudgets = 1.5;

// The display of the application's first window.
std::optional<double> firstWindowRefreshRate() {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    // There may be no window yet when enable() runs; publish() asks again until a rate has been
    // read.
    if (windows.isEmpty() || windows.first()->screen() == nullptr) {
        return std::nullopt;
    }
    return windows.first()->screen()->refreshRate();
}

double usToMs(qint64 us) {
    return static_cast<double>(us) / 1000.0;
}

}  // namespace

// Only a reference to the clock is kept, so the clock must outlive this object. An empty reader is
// allowed and leaves the rate at its default.
FrameStats::FrameStats(Clock& clock, RefreshRateReader readRefreshRate, QObject* parent)
    : QObject(parent), m_clock(clock), m_readRefreshRate(std::move(readRefreshRate)) {}

FrameStats::~FrameStats() = default;

FrameStats& FrameStats::instance() {
    // Lives for the whole process: its timer and hooks are never taken down.
    static auto* stats = new FrameStats(Clock::system(), &firstWindowRefreshRate);
    return *stats;
}

void FrameStats::enable() {
    if (m_enabled) {
        return;
    }
    m_enabled = true;
    refreshRate();
    if (!m_hooksInstalled) {
        m_hooksInstalled = true;
        new FrameTimingProbe(  // a child of this object, watching for the process's life
            m_clock, [this](std::span<const FrameTiming> batch) { onTimings(batch); }, this);
        observeDisplays();
        m_publishTimer = m_clock.createTimer();
        connect(m_publishTimer.get(), &ClockTimer::timeout, this, &FrameStats::publish);
        m_publishTimer->start(kPublishIntervalMs);
    }
    Q_EMIT changed();
}

void FrameStats::onTimings(std::span<const FrameTiming> batch) {
    if (!m_enabled || batch.empty()) {
        return;
    }
    m_timings.insert(m_timings.end(), batch.begin(), batch.end());
    // Dropping the oldest keeps at most 480 timings, so above 480 frames a second the window
    // covers less than a second and the reported rate stops at 480.
    while (m_timings.size() > kMaxStoredTimings) {
        m_timings.pop_front();
    }
}

void FrameStats::refreshRate() {
    const std::optional<double> rate = m_readRefreshRate ? m_readRefreshRate() : std::nullopt;
    // A missing, non-finite or too small rate keeps the previous value, 60 at first. It also
    // leaves m_refreshRateRead unchanged, so a first successful read is still awaited.
    if (rate && std::isfinite(*rate) && *rate > 1) {
        m_refreshHz = *rate;
        m_refreshRateRead = true;
    }
}

void FrameStats::onMetricsChanged() {
    refreshRate();
    Q_EMIT changed();
}

void FrameStats::observeDisplays() {
    auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::refreshRateChanged, this, &FrameStats::onMetricsChanged);
    };
    // Screens present now are connected here and later ones through screenAdded, so rate changes
    // on either kind lead to a fresh read.
    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
    auto* app = qGuiApp;
    if (app == nullptr) {
        return;
    }
    connect(app, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        onMetricsChanged();
    });
    connect(app, &QGuiApplication::primaryScreenChanged, this, &FrameStats::onMetricsChanged);
}

void FrameStats::publish() {
    if (!m_enabled) {
        return;
    }
    if (!m_refreshRateRead) {
        refreshRate();
    }

    // The second before the newest frame, so that an idle display freezes the figures.
    const qint64 last = m_timings.empty() ? 0 : m_timings.back().vsyncStartUs;
    std::vector<FrameTiming> window;
    for (auto it = m_timings.rbegin(); it != m_timings.rend(); ++it) {
        // Stopping at the first frame that is too old relies on the queue being ordered by start
        // time. With the newest frame at 5,000,000 us, one starting at 4,000,000 still counts and
        // one at 3,999,999 ends the walk.
        if (last != 0 && it->vsyncStartUs < last - kWindowUs) {
            break;
        }
        window.push_back(*it);
    }
    const auto n = static_cast<int>(window.size());
    // One frame or none is too little for statistics: only the rate changes, and the averages,
    // percentile and jank count keep their last values.
    if (n <= 1) {
        m_fps = n;
        Q_EMIT changed();
        return;
    }

    const double budgetMs = 1000.0 / (m_refreshHz > 1 ? m_refreshHz : 60.0);
    std::vector<double> totals;
    totals.reserve(window.size());
    double totalSum = 0;
    double buildSum = 0;
    double rasterSum = 0;
    int janky = 0;
    for (const FrameTiming& frame : window) {
        // Runs from the frame's start to the end of raster, so it includes waits between the
        // phases and can exceed build plus raster.
        const double total = usToMs(frame.rasterFinishUs - frame.vsyncStartUs);
        totals.push_back(total);
        totalSum += total;
        buildSum += usToMs(frame.buildFinishUs - frame.buildStartUs);
        rasterSum += usToMs(frame.rasterFinishUs - frame.rasterStartUs);
        if (total > kJankBudgets * budgetMs) {
            ++janky;
        }
    }
    std::sort(totals.begin(), totals.end());
    // An index into the sorted totals: for 60 frames, 0.95 * 59 = 56.05 rounds to 56, the 57th
    // smallest total.
    const auto p95Index = static_cast<int>(std::lround(0.95 * (n - 1)));

    // The window spans one second, so its frame count is the rate itself.
    m_fps = n;
    m_avgTotalMs = totalSum / n;
    m_avgBuildMs = buildSum / n;
    m_avgRasterMs = rasterSum / n;
    m_p95TotalMs = totals[static_cast<std::size_t>(std::clamp(p95Index, 0, n - 1))];
    m_jankCount = janky;
    // Emitted after all figures are set, so listeners see values from the same window.
    Q_EMIT changed();

    if (m_logToConsole) {
        const qint64 now = m_clock.nowMs();
        if (now - m_lastConsoleMs > kConsoleIntervalMs) {
            m_lastConsoleMs = now;
            qInfo().noquote() << summaryLine();
        }
    }
}

QString FrameStats::summaryLine() const {
    // Passing all strings to one arg() call replaces the markers in a single pass.
    return QStringLiteral("VKSTATS fps=%1 hz=%2 avg=%3 build=%4 raster=%5 p95=%6 jank=%7")
        .arg(QString::number(m_fps, 'f', 1), QString::number(m_refreshHz, 'f', 1),
             QString::number(m_avgTotalMs, 'f', 2), QString::number(m_avgBuildMs, 'f', 2),
             QString::number(m_avgRasterMs, 'f', 2), QString::number(m_p95TotalMs, 'f', 2),
             QString::number(m_jankCount));
}

}  // namespace varnek
