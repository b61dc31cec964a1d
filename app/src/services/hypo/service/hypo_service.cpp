/*
 * Runs the processing cycle for incoming station readings and hands its results out as signals.
 * ingest and reset wrap their work in a step; dispatch runs it on the spot or queues it for the
 * worker pool, where one step runs at a time. A step works on m_core and returns a CycleOutput,
 * which deliver copies into the members read by the getters before it emits. Within a cycle new
 * onsets are routed first, then the active events are solved, then the pool.
 */
#include "services/hypo/hypo_service.h"

#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <utility>

#include "async/worker_pool.h"
#include "clock/clock.h"
#include "seismology/travel_table_snapshot.h"

namespace varnek {

using hypo_service_detail::Event;

// The estimator's callback keeps a pointer to this core, so the core has to stay at one address
// for as long as it lives; m_core therefore owns it through a pointer.
HypoService::Core::Core(travel_time::TravelTimeSource source)
    : travelTimes(std::move(source)),
      // Through the core, so that a new snapshot of the tables reaches the solver too.
      estimator([this](double lat, double lon) { return travelTimes(lat, lon); }),
      pool(std::make_shared<Event>()) {}

// Whether the caller gave travel times is noted here, before the body moves them out of the
// options.
HypoService::HypoService(Clock& clock, Options options)
    : m_clock(clock),
      m_stopwatch(std::move(options.stopwatch)),
      m_tablesGiven(bool(options.travelTimes)) {
    if (!m_stopwatch) {
        // Microseconds to seconds: 2500000 becomes 2.5. The clock is captured by reference and
        // must outlive the service.
        m_stopwatch = [&clock] { return double(clock.monotonicUs()) / 1e6; };
    }
    travel_time::TravelTimeSource source = std::move(options.travelTimes);
    if (!source && options.worker) {
        // The table is noted before the snapshot is taken. If a new one arrives between the two
        // calls, the next ingest still sees a difference and takes a snapshot again; in the other
        // order it would be missed.
        m_tablesSeen = travel_time::jma2001Table();
        source =
            travel_time::TravelTableSnapshot::sourceOf(travel_time::TravelTableSnapshot::take());
    } else if (!source) {
        source = &travel_time::travelTimeFor;
    }
    m_core = std::make_unique<Core>(std::move(source));
    m_onWorker = options.worker;
}

// The step on the worker uses this object and m_core, so destruction blocks until it has finished.
// Steps still queued are discarded first and never start.
HypoService::~HypoService() {
    m_closed = true;
    m_steps.clear();
    // The running cycle holds the state; it hands nothing over once this object is gone.
    m_running.waitForFinished();
}

void HypoService::ingest(const QList<Station>& stations) {
    if (m_closed) {
        return;
    }
    // Read at the call and not inside the step, so that time spent in the queue does not shift it.
    const qint64 wallMs = m_clock.nowMs();
    travel_time::TravelTimeSource newTables;
    if (m_onWorker && !m_tablesGiven) {
        // The tables may arrive after the start; the worker reads its own copy of them.
        std::shared_ptr<const JmaTravelTable> table = travel_time::jma2001Table();
        if (table != m_tablesSeen) {
            m_tablesSeen = std::move(table);
            newTables = travel_time::TravelTableSnapshot::sourceOf(
                travel_time::TravelTableSnapshot::take());
        }
    }
    // New tables are put in place inside the step, at the start of a cycle, so the source never
    // changes while a solve is using it.
    dispatch([this, stations, wallMs, newTables = std::move(newTables)] {
        if (newTables) {
            m_core->travelTimes = newTables;
        }
        return runCycle(stations, wallMs);
    });
}

void HypoService::reset() {
    if (m_closed) {
        return;
    }
    dispatch([this] { return runReset(); });
}

QList<HypoTrigger> HypoService::shakeTriggers() const {
    return m_shakeTriggers;
}

int HypoService::trackedStationCount() const {
    return m_trackedStations;
}

void HypoService::dispose() {
    m_closed = true;
    m_steps.clear();
}

void HypoService::dispatch(std::function<CycleOutput()> step) {
    if (!m_onWorker) {
        deliver(step(), true);
        return;
    }
    m_steps.push_back(std::move(step));
    startNextStep();
}

// Starts a step only if none is running. That rule lets the steps use m_core without a lock and
// keeps them in the order of their arrival.
void HypoService::startNextStep() {
    if (m_stepRunning || m_steps.empty() || m_closed) {
        return;
    }
    m_stepRunning = true;
    std::function<CycleOutput()> step = std::move(m_steps.front());
    m_steps.pop_front();
    // The initializer output = step() is evaluated on the worker, while the body of the inner
    // lambda runs later on this object's thread. The flag is cleared before deliver, so a slot
    // that calls ingest from a signal can start the next step itself; the call after deliver then
    // does nothing.
    m_running = QtConcurrent::run(&worker::pool(), [this, step = std::move(step)] {
        // Queued to this object: dropped with it.
        QMetaObject::invokeMethod(
            this,
            [this, output = step()]() mutable {
                m_stepRunning = false;
                deliver(std::move(output), false);
                startNextStep();
            },
            Qt::QueuedConnection);
    });
}

// With estimatesLater the estimates go through the event loop, so a caller of ingest without a
// worker gets control back before they arrive. The shake triggers are emitted at once in both
// modes.
void HypoService::deliver(CycleOutput output, bool estimatesLater) {
    if (m_closed) {
        return;
    }
    m_trackedStations = output.trackedStations;
    m_shakeTriggers = std::move(output.shakeTriggers);
    Q_EMIT shakeTriggersChanged(m_shakeTriggers);
    for (std::optional<HypoEstimate>& value : output.emitted) {
        if (!estimatesLater) {
            Q_EMIT estimates(value);
            continue;
        }
        QMetaObject::invokeMethod(
            this,
            [this, value = std::move(value)] {
                // Checked again because dispose may have been called while the value was waiting
                // in the event loop.
                if (!m_closed) {
                    Q_EMIT estimates(value);
                }
            },
            Qt::QueuedConnection);
    }
}

HypoService::CycleOutput HypoService::takeOutput() {
    CycleOutput output;
    // The exchange empties the list, so a value is handed out once.
    output.emitted = std::exchange(m_core->emitted, {});
    output.shakeTriggers = m_core->shakeTriggers;
    output.trackedStations = int(m_core->tracker.stationCount());
    return output;
}

HypoService::CycleOutput HypoService::runCycle(const QList<Station>& stations, qint64 wallMs) {
    Core& core = *m_core;
    const TrackerUpdate update = core.tracker.ingest(stations, wallMs);
    const double now = core.tracker.latestT();
    // Without a valid time none of the ages below can be computed, so the cycle ends here.
    if (std::isnan(now)) {
        return takeOutput();
    }
    for (const StationTrack* track : update.triggered) {
        if (!supersede(*track)) {
            continue;
        }
        if (track->state == TrackState::picked) {
            route(*track, now);
        } else if (std::ranges::find(core.pending, track->key) == core.pending.end()) {
            core.pending.push_back(track->key);
        }
    }
    std::vector<QString> stillPending;
    // The list is emptied first and rebuilt from the keys that still wait. A key falls out when
    // its track is gone or quiet, when it triggered more than 45 s ago, or when a pick of about
    // the same onset is already held.
    for (const QString& key : std::exchange(core.pending, {})) {
        const StationTrack* track = core.tracker.track(key);
        if (!track || track->state == TrackState::quiet || now - track->triggerT > 45.0 ||
            !supersede(*track)) {
            continue;
        }
        if (track->state == TrackState::picked || supported(*track)) {
            route(*track, now);
        } else {
            stillPending.push_back(key);
        }
    }
    core.pending = std::move(stillPending);
    const auto refresh = [&core](Event& holder) {
        for (PoolPick& pick : holder.picks) {
            const StationTrack* track = core.tracker.track(pick.key);
            // A differing onset means that the track has moved on to another rise, whose peaks
            // must not be mixed into this pick.
            if (!track || track->state == TrackState::quiet || track->onsetT != pick.onsetT) {
                continue;
            }
            pick.peakCusum = std::max(pick.peakCusum, track->peakCusum);
            pick.peakValue = std::max(pick.peakValue, track->peakValue);
            pick.picked = pick.picked || track->state == TrackState::picked;
        }
    };
    refresh(*core.pool);
    for (const EventPtr& event : core.events) {
        refresh(*event);
    }
    maintainCandidate(now);
    updateShakeBox(now);
    bool solved = false;
    // Iterates over a copy, since solveEvent may dissolve an event and erase it from core.events.
    for (const EventPtr& event : std::vector<EventPtr>(core.events)) {
        if (now >= event->nextSolveT && event->picks.size() >= 4) {
            solved = solveEvent(event, wallMs, now) || solved;
        }
    }
    if (core.events.size() >= 2) {
        reconcile();
    }
    reclaim(now);
    if (now >= core.pool->nextSolveT && core.pool->picks.size() >= 4) {
        solved = solveCandidate(wallMs, now) || solved;
    }
    retireStale(wallMs, now);
    if (solved) {
        publish();
    }
    return takeOutput();
}

// Clears the events, picks and box state but keeps the tracker, the travel times and nextSeq, so
// event ids go on counting. The empty value tells listeners that no estimate stands.
HypoService::CycleOutput HypoService::runReset() {
    Core& core = *m_core;
    core.pool = std::make_shared<Event>();
    core.events.clear();
    core.pending.clear();
    core.retired.clear();
    core.shakeTriggers.clear();
    core.boxSinceT = hypo_service_detail::kNotSet;
    core.boxLastT = hypo_service_detail::kNotSet;
    core.clearSince.reset();
    core.lastPublished.reset();
    emitValue(std::nullopt);
    return takeOutput();
}

void HypoService::emitValue(std::optional<HypoEstimate> value) {
    if (!m_closed) {
        m_core->emitted.push_back(std::move(value));
    }
}

// Makes the onset relative to ref and derives two weights from the peak: a peakCusum of 4 gives a
// confidence of 1 - exp(-1) = 0.63 and a lagFactor of exp(-0.5) = 0.61.
HypoTrigger HypoService::toTrigger(const PoolPick& pick, double ref) const {
    return HypoTrigger{.stationId = pick.id,
                       .lat = pick.lat,
                       .lon = pick.lon,
                       .onset = pick.onsetT - ref,
                       .network = pick.network,
                       .peakIntensity = pick.peakValue,
                       .onsetSigma = pick.onsetErrS,
                       .confidence = 1.0 - std::exp(-pick.peakCusum / 4.0),
                       .quality = pick.quality,
                       .lagFactor = std::exp(-pick.peakCusum / 8.0),
                       .levelThreshold = pick.levelThreshold};
}

}  // namespace varnek
