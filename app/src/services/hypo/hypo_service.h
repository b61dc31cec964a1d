#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/station.h"
#include "seismology/travel_time.h"
#include "services/hypo/estimator/hypo_estimator.h"
#include "services/hypo/hypo_estimate.h"
#include "services/hypo/hypo_trigger.h"
#include "services/hypo/service/hypo_event.h"
#include "services/hypo/tracker/station_tracker.h"

namespace varnek {

class Clock;
class JmaTravelTable;

namespace hypo_service {

// A position and whether the station there is rising now, as the shaking box groups them.
struct BoxEntry {
    double lat = 0.0;
    double lon = 0.0;
    bool rising = false;
};

// The linked group (stations within 60 km of each other) with the most rising members, at
// least 4 of them; every member index, ascending. Empty when there is no such group.
std::vector<int> risingCluster(const std::vector<BoxEntry>& entries);

}  // namespace hypo_service

struct HypoServiceOptions {
    using Stopwatch = std::function<double()>;  // monotonic seconds

    // Where the travel times come from; none: the app's tables (on the worker pool, a copy
    // taken again whenever the app's tables change).
    travel_time::TravelTimeSource travelTimes{};
    // Times each solve to space the next one; none: the clock's monotonic time.
    Stopwatch stopwatch{};
    bool worker = false;
};

// The local hypocentre estimation. Once a second it is fed the merged live stations: it
// picks onsets, routes them into events or a candidate pool, keeps a shaking box of
// co-rising stations, solves the events and publishes the estimate of the largest one with
// the others as siblings; a null value clears the output once the quake is over.
//
// Two clocks are kept apart: the tracker's clock (the latest reading time) for onsets,
// picks and events, and the injected Clock for the estimate stamps, staleness and clearing.
//
// A cycle can take tens of milliseconds when a fresh search runs, so the production service
// runs its cycles on the worker pool, one at a time and in the order the station lists came:
// only the running cycle touches the service state, and the shaking box and estimates come
// back to the owner's thread as queued signals in cycle order. Without the worker (tests,
// replays) a cycle runs inside ingest and only the estimates are delivered later.
class HypoService : public QObject {
    Q_OBJECT
public:
    using Options = HypoServiceOptions;
    using Stopwatch = HypoServiceOptions::Stopwatch;

    explicit HypoService(Clock& clock, Options options = {});
    ~HypoService() override;

    // One cycle over one committed list of stations.
    virtual void ingest(const QList<Station>& stations);
    // Drops every event and pick and clears the output (null is emitted); the tracker and
    // the event sequence carry on.
    virtual void reset();
    // The current shaking box; empty when there is none.
    virtual QList<HypoTrigger> shakeTriggers() const;
    // The stations the onset tracker follows.
    virtual int trackedStationCount() const;
    // Final: afterwards ingest does nothing and nothing more is emitted.
    virtual void dispose();

    // The onset tracker; only while the service runs without the worker pool.
    const StationTracker& tracker() const { return m_core->tracker; }

Q_SIGNALS:
    // A new estimate with its siblings, or none when the output is cleared. Delivered on
    // the service's thread after the emitting cycle returned, in order.
    void estimates(const std::optional<varnek::HypoEstimate>& estimate);
    // The shaking box after each cycle, replaced as a whole.
    void shakeTriggersChanged(const QList<varnek::HypoTrigger>& triggers);

private:
    friend struct HypoServiceTestAccess;
    using Event = hypo_service_detail::Event;
    using EventPtr = std::shared_ptr<Event>;
    using PoolPick = hypo_service_detail::PoolPick;

    // What one cycle hands back to the owner's thread.
    struct CycleOutput {
        std::vector<std::optional<HypoEstimate>> emitted;
        QList<HypoTrigger> shakeTriggers;
        int trackedStations = 0;
    };

    // The state of the cycles; touched by one cycle at a time, wherever it runs.
    struct Core {
        explicit Core(travel_time::TravelTimeSource source);

        StationTracker tracker;
        travel_time::TravelTimeSource travelTimes;
        HypoEstimator estimator;
        EventPtr pool;
        std::vector<EventPtr> events;
        std::vector<QString> pending;  // insertion order, no repeats
        std::optional<HypoEstimate> lastPublished;
        qint64 nextSeq = 0;
        QList<HypoTrigger> shakeTriggers;
        double boxLastT = hypo_service_detail::kNotSet;
        double boxSinceT = hypo_service_detail::kNotSet;
        std::optional<qint64> clearSince;  // wall ms
        std::vector<EventPtr> retired;
        // Values of the running cycle, handed over at its end.
        std::vector<std::optional<HypoEstimate>> emitted;
    };

    // The cycle, on the core's thread. wallMs is read on the owner's thread.
    CycleOutput runCycle(const QList<Station>& stations, qint64 wallMs);
    CycleOutput runReset();
    // Runs a step where the state lives and hands its output to the owner's thread.
    void dispatch(std::function<CycleOutput()> step);
    void startNextStep();
    void deliver(CycleOutput output, bool estimatesLater);
    CycleOutput takeOutput();

    // Onsets before they reach an event.
    bool supersede(const StationTrack& track);
    void route(const StationTrack& track, double now);
    bool supported(const StationTrack& track) const;
    void maintainCandidate(double now);
    void updateShakeBox(double now);
    bool boxSupported(const StationTrack& track) const;
    // The pool's picks a candidate solve clusters: the best-agreeing ones when there are
    // enough of them.
    std::vector<PoolPick> candidateSelection() const;
    bool solveCandidate(qint64 wallMs, double now);
    HypoTrigger toTrigger(const PoolPick& pick, double ref) const;

    // Solving one event or the pool.
    bool solveEvent(const EventPtr& event, qint64 wallMs, double now,
                    const std::optional<std::vector<PoolPick>>& only = std::nullopt);
    void refreshQualities(Event& event, double now);
    std::vector<PoolPick> workingPicks(const Event& event,
                                       const std::optional<std::vector<PoolPick>>& only) const;
    std::optional<QString> gate(const HypoResult& result, const QList<HypoTrigger>& triggers) const;
    QList<HypoQuietStation> quietNear(const QList<HypoTrigger>& triggers) const;
    bool reportFirst(const std::vector<PoolPick>& picks, const HypoResult& result, double ref);
    EventPtr promote(const std::vector<PoolPick>& picks, const HypoResult& result, double ref);
    EventPtr duplicateOf(const HypoResult& result, double ref) const;
    bool absorbedByExisting(const std::vector<PoolPick>& picks, const HypoResult& result);
    void dissolve(const EventPtr& event);
    HypoEstimate buildEstimate(Event& event, const HypoResult& result,
                               const QList<HypoTrigger>& triggers, qsizetype quietCount, double ref,
                               qint64 wallMs, double now);
    void expelOutliers(Event& event, const std::vector<PoolPick>& picks, const HypoResult& result,
                       double now);

    // Where picks belong, and the end of events.
    double fitZ(const Event& event, double t, double errS, double lat, double lon) const;
    bool inShadow(const Event& event, double t, double lat, double lon) const;
    double fraction(const Event& event, const std::vector<PoolPick>& picks,
                    double zMax = 4.0) const;
    bool shadowedByAny(double t, double lat, double lon) const;
    void reconcile();
    void reclaim(double now);
    void retireStale(qint64 wallMs, double now);
    void publish();
    void emitValue(std::optional<HypoEstimate> value);
    void putIntoPool(const PoolPick& pick);

    Clock& m_clock;
    Stopwatch m_stopwatch;
    bool m_tablesGiven = false;
    // The app's table the worker's snapshot was taken of.
    std::shared_ptr<const JmaTravelTable> m_tablesSeen;
    std::unique_ptr<Core> m_core;
    bool m_onWorker = false;
    // Steps waiting for the running one, and the running one; owner's thread only.
    std::deque<std::function<CycleOutput()>> m_steps;
    QFuture<void> m_running;
    bool m_stepRunning = false;
    // What the owner's thread shows.
    QList<HypoTrigger> m_shakeTriggers;
    int m_trackedStations = 0;
    std::atomic_bool m_closed = false;
};

}  // namespace varnek
