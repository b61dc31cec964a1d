/*
 * Sorts station onsets into the active events or the shared pool of unassigned picks, and tries to
 * make events out of that pool. An onset first passes supersede, which clears an outdated pick of
 * the same station; one that is not yet picked also needs the agreement of its neighbours in
 * supported, and route then files it. Within a cycle maintainCandidate prunes the pool before
 * solveCandidate splits it into clusters for solveEvent. The methods share the state in m_core.
 */
#include <algorithm>
#include <cmath>

#include "services/hypo/estimator/hypo_estimator.h"
#include "services/hypo/flat_earth.h"
#include "services/hypo/hypo_service.h"

namespace varnek {

namespace {

// A new onset of a station replaces the one held when it is later by more than this, s.
constexpr double kSupersedeAfterS = 6.0;
constexpr double kRouteZ = 4.0;
// Up to this residual a picked onset also counts as news of the event.
constexpr double kRefreshZ = 3.5;
constexpr double kPoolPickLifeS = 45.0;
constexpr double kUnpickedLifeS = 10.0;
constexpr double kUnpickedMinQuality = 0.15;
constexpr int kMinSolvePicks = 4;
constexpr int kMaxClustersPerCycle = 3;

}  // namespace

// Returns true when the onset may go on to route. The pool is searched before the events, and the
// first holder that has the station decides. With a held onset at 100.0 s, a new one at 106.0 s is
// refused, while one at 106.5 s removes the held pick and passes.
bool HypoService::supersede(const StationTrack& track) {
    Core& core = *m_core;
    std::vector<EventPtr> holders{core.pool};
    holders.insert(holders.end(), core.events.begin(), core.events.end());
    for (const EventPtr& holder : holders) {
        const PoolPick* held = holder->picks.find(track.key);
        if (!held) {
            continue;
        }
        if (track.onsetT - held->onsetT > kSupersedeAfterS) {
            holder->picks.remove(track.key);
            return true;
        }
        return false;
    }
    return true;
}

bool HypoService::supported(const StationTrack& track) const {
    const std::vector<TrackNeighbor> neighbours = m_core->tracker.neighbors(track, 8, 60.0);
    if (neighbours.empty()) {
        return false;
    }
    const qsizetype n = qsizetype(neighbours.size());
    // A single neighbour has to agree, two or three need 2 agreements, four or more need 3.
    const int required = n < 2 ? 1 : (n < 4 ? 2 : 3);
    const double suspectLevel = 0.7 * m_core->tracker.config().suspectLevel;
    const double a = track.riseT();
    int agreements = 0;
    for (const TrackNeighbor& neighbour : neighbours) {
        const StationTrack& other = *neighbour.track;
        // A quiet neighbour still has a say once its cusum reaches 0.7 of the suspect level.
        if (other.state == TrackState::quiet && other.cusum < suspectLevel) {
            continue;
        }
        const double b = other.riseT();
        if (std::isnan(a) || std::isnan(b)) {
            continue;
        }
        // The allowed difference in rise time grows with distance: 40 km gives 40 / 4 + 3 = 13 s.
        if (std::abs(a - b) <= neighbour.distanceKm / 4.0 + 3.0) {
            ++agreements;
        }
    }
    return agreements >= required;
}

void HypoService::route(const StationTrack& track, double now) {
    Core& core = *m_core;
    const double t = track.onsetT;
    const double e = track.onsetErrS;
    EventPtr best;
    double bestZ = kRouteZ;
    for (const EventPtr& event : core.events) {
        const double z = fitZ(*event, t, e, track.lat, track.lon);
        // At equal fit the later event wins.
        if (z <= bestZ) {
            best = event;
            bestZ = z;
        }
    }
    // An onset that no active event takes is held against the retired ones; a match there, or a
    // shadow, drops it so that it does not enter the pool.
    if (!best) {
        const bool fitsRetired = std::ranges::any_of(core.retired, [&](const EventPtr& event) {
            return fitZ(*event, t, e, track.lat, track.lon) <= kRouteZ;
        });
        if (fitsRetired || shadowedByAny(t, track.lat, track.lon)) {
            return;
        }
    }
    Event& target = best ? *best : *core.pool;
    target.picks.put(PoolPick{.key = track.key,
                              .network = track.network,
                              .id = track.id,
                              .lat = track.lat,
                              .lon = track.lon,
                              .onsetT = t,
                              .onsetErrS = e,
                              .levelThreshold = hypo_service_detail::shakingLevelOf(track),
                              .peakCusum = track.peakCusum,
                              .peakValue = track.peakValue,
                              .picked = track.state == TrackState::picked});
    // The pool counts each arrival as news. An event does so just for a picked onset with a close
    // fit: one at 3.8 joins its picks but leaves lastPickT as it was.
    if (!best || (track.state == TrackState::picked && bestZ <= kRefreshZ)) {
        target.lastPickT = now;
    }
}

void HypoService::maintainCandidate(double now) {
    m_core->pool->picks.retain([now](const PoolPick& pick) {
        const double age = now - pick.onsetT;
        if (age > kPoolPickLifeS) {
            return false;
        }
        // An unpicked onset of quality 0.1 goes after 10 s, a picked one stays until 45 s.
        return pick.picked || age <= kUnpickedLifeS || pick.quality >= kUnpickedMinQuality;
    });
}

std::vector<HypoService::PoolPick> HypoService::candidateSelection() const {
    const std::vector<PoolPick>& all = m_core->pool->picks.values();
    std::vector<PoolPick> selection;
    for (const double level : {0.6, 0.45}) {
        selection.clear();
        std::ranges::copy_if(all, std::back_inserter(selection),
                             [level](const PoolPick& pick) { return pick.quality >= level; });
        if (qsizetype(selection.size()) >= kMinSolvePicks) {
            return selection;
        }
    }
    return all;
}

bool HypoService::solveCandidate(qint64 wallMs, double now) {
    Core& core = *m_core;
    std::vector<PoolPick> selection = candidateSelection();
    std::ranges::stable_sort(selection, {}, &PoolPick::onsetT);
    // front() needs a non-empty selection, which holds because runCycle calls this with at least
    // four picks in the pool.
    const double ref = selection.front().onsetT;
    QList<HypoTrigger> triggers;
    for (const PoolPick& pick : selection) {
        triggers.append(toTrigger(pick, ref));
    }
    const std::vector<std::vector<int>> clusters = hypo_estimator::clusterTriggers(triggers);
    // Without a split the whole pool is solved, including picks that the quality levels left out.
    if (clusters.size() < 2) {
        return solveEvent(core.pool, wallMs, now);
    }
    bool any = false;
    const std::size_t eventsBefore = core.events.size();
    for (std::size_t c = 0; c < clusters.size() && c < kMaxClustersPerCycle; ++c) {
        if (qsizetype(clusters[c].size()) < kMinSolvePicks) {
            continue;
        }
        std::vector<PoolPick> picks;
        for (const int index : clusters[c]) {
            picks.push_back(selection[std::size_t(index)]);
        }
        // The solve stands first so that an earlier success does not short-circuit it.
        any = solveEvent(core.pool, wallMs, now, picks) || any;
        // A new event has taken picks out of the pool, so the remaining clusters, built from the
        // old selection, wait for a later cycle.
        if (core.events.size() > eventsBefore) {
            break;
        }
    }
    return any;
}

}  // namespace varnek
