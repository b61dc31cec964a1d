#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

#include "clock/clock.h"
#include "services/hypo/hypo_estimate.h"
#include "services/hypo/hypo_trigger.h"
#include "station_scenario.h"

namespace varnek {
class HypoService;
}

namespace varnek::hypo_replay {

// A clock whose wall time the replay sets frame by frame and whose monotonic time stands
// still, so that every solve measures zero and a replay repeats exactly.
class ReplayClock final : public Clock {
public:
    explicit ReplayClock(qint64 wallMs = 0) : m_wallMs(wallMs) {}
    void setWallMs(qint64 wallMs) { m_wallMs = wallMs; }
    qint64 nowMs() const override { return m_wallMs; }
    qint64 monotonicMs() const override { return 0; }
    std::unique_ptr<ClockTimer> createTimer() override { return Clock::system().createTimer(); }

private:
    qint64 m_wallMs;
};

// One value the service emitted, with the wall time of the frame whose cycle emitted it.
struct ReplayValue {
    qint64 wallMs = 0;
    std::optional<HypoEstimate> estimate;  // none: the output was cleared
};

struct ReplayRun {
    std::vector<ReplayValue> values;
    // The last shaking box that was not empty, the frames that showed one and the first of them.
    QList<HypoTrigger> lastBox;
    int boxFrames = 0;
    std::optional<qint64> firstBoxMs;
};

// Feeds the frames to a service made on the clock, one cycle each, with the clock at the
// frame's time, and collects what it emits. The service must run without its worker.
ReplayRun replay(HypoService& service, ReplayClock& clock, const std::vector<StationFrame>& frames);

// How a run compares with its scenario's first quake.
struct ReplaySummary {
    double errorKm = 0.0;  // epicentre of the last estimate; NaN without an estimate
    double depthErrorKm = 0.0;
    double magnitudeError = 0.0;  // NaN without a magnitude
    double firstReportAfterOriginS = 0.0;
    int estimates = 0;
    int clears = 0;
    int maxSiblings = 0;
};

ReplaySummary summarize(const ReplayRun& run, const StationScenario& scenario);

// One JSON line of a value (null for a clear), of the summary, and the map snapshot scenario
// of the last estimate and box.
QByteArray valueLine(const ReplayValue& value);
QByteArray summaryLine(const ReplaySummary& summary);
QByteArray mapScenario(const ReplayRun& run);

}  // namespace varnek::hypo_replay
