/*
 * Decides which event explains a pick, merges events that explain the same picks, moves pool picks
 * into events, retires old events and emits the estimate with the most picks. The matching rests
 * on P and S arrivals predicted from an event's current estimate: fitZ measures the mismatch,
 * inShadow tests a wider time window, and fraction counts the matching picks. The functions share
 * the live events, pool, retired events and last published value in m_core. Pick and event ages
 * use tracker seconds (now), while staleness and the clearing delay use wall milliseconds.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "services/hypo/flat_earth.h"
#include "services/hypo/hypo_service.h"

namespace varnek {

namespace {

constexpr double kFitLimitZ = 4.0;
constexpr double kMergeShare = 0.5;
constexpr qsizetype kShadowMinPicks = 12;
constexpr double kRetireWithoutPicksS = 40.0;
constexpr double kRetireAgeS = 180.0;
constexpr qint64 kStaleEstimateMs = 40'000;
constexpr double kRetiredMemoryS = 150.0;
constexpr qint64 kClearDelayMs = 20'000;

struct Arrivals {
    double origin = 0.0;  // s since the epoch
    double tP = 0.0;
    double tS = 0.0;
};

}  // namespace

namespace {

// The origin is in epoch seconds and the arrivals in seconds after it, so pick onsets must be on
// the epoch scale as well.
Arrivals arrivalsAt(const travel_time::TravelTimeSource& source, const HypoEstimate& estimate,
                    double lat, double lon) {
    const travel_time::TravelTimeFunction travel = source(estimate.lat, estimate.lon);
    const double d = flat_earth::distanceKm(estimate.lat, estimate.lon, lat, lon);
    return {double(estimate.originTime.toMSecsSinceEpoch()) / 1000.0,
            travel(estimate.depthKm, d, false), travel(estimate.depthKm, d, true)};
}

}  // namespace

// Mismatch in standard deviations to the nearer of P and S. The deviation joins 5% of the travel
// time, the pick's error and a fixed 0.5 s²: with tP = 20 and errS = 1 it is about 1.58 s, so a
// pick 3 s off P scores 1.9. Without a promoted estimate the infinite result fails any finite
// limit.
double HypoService::fitZ(const Event& event, double t, double errS, double lat, double lon) const {
    if (!event.promoted || !event.estimate) {
        return std::numeric_limits<double>::infinity();
    }
    const Arrivals a = arrivalsAt(m_core->travelTimes, *event.estimate, lat, lon);
    const double zP =
        std::abs(t - (a.origin + a.tP)) / std::sqrt(std::pow(0.05 * a.tP, 2) + errS * errS + 0.5);
    const double late = t - (a.origin + a.tS);
    const double q = std::sqrt(std::pow(0.05 * a.tS, 2) + errS * errS + 0.5);
    // A pick after the predicted S arrival counts half: the coda keeps stations shaking.
    const double zS = late >= 0.0 ? late / (2.0 * q) : std::abs(late) / q;
    // std::min could hide a NaN depending on the argument order; a returned NaN fails the callers'
    // <= tests, so the pick does not fit.
    if (std::isnan(zP) || std::isnan(zS)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return std::min(zP, zS);
}

bool HypoService::inShadow(const Event& event, double t, double lat, double lon) const {
    if (!event.promoted || !event.estimate) {
        return false;
    }
    const Arrivals a = arrivalsAt(m_core->travelTimes, *event.estimate, lat, lon);
    const double r = t - a.origin;
    // With tP = 10 and tS = 17 the window runs from 5.5 to 30.7 s after the origin.
    return 0.95 * a.tP - 4.0 <= r && r <= 1.1 * a.tS + 12.0;
}

double HypoService::fraction(const Event& event, const std::vector<PoolPick>& picks,
                             double zMax) const {
    if (picks.empty()) {
        return 0.0;
    }
    const auto fits = std::ranges::count_if(picks, [&](const PoolPick& pick) {
        if (fitZ(event, pick.onsetT, pick.onsetErrS, pick.lat, pick.lon) <= zMax) {
            return true;
        }
        // The shadow window counts only for callers that pass a limit above 4; with the default
        // limit a pick must fit an arrival.
        return zMax > kFitLimitZ && inShadow(event, pick.onsetT, pick.lat, pick.lon);
    });
    return double(fits) / double(picks.size());
}

bool HypoService::shadowedByAny(double t, double lat, double lon) const {
    for (const EventPtr& event : m_core->events) {
        if (event->picks.size() >= kShadowMinPicks && inShadow(*event, t, lat, lon)) {
            return true;
        }
    }
    // Retired events have no minimum pick count, since retireStale has emptied their picks.
    return std::ranges::any_of(
        m_core->retired, [&](const EventPtr& event) { return inShadow(*event, t, lat, lon); });
}

void HypoService::reconcile() {
    Core& core = *m_core;
    bool merged = true;
    while (merged && core.events.size() >= 2) {
        merged = false;
        std::vector<EventPtr> order = core.events;
        // Larger events absorb first, and the reverse inner loop offers them the smallest ones
        // first.
        std::ranges::stable_sort(order, std::greater{},
                                 [](const EventPtr& event) { return event->picks.size(); });
        for (const EventPtr& a : order) {
            for (auto b = order.rbegin(); b != order.rend() && !merged; ++b) {
                if (*b == a || a->picks.size() < (*b)->picks.size()) {
                    continue;
                }
                // Half is enough: 3 fitting picks out of 6 merge the events. An event without
                // picks gives 0 and is left alone.
                if (fraction(*a, (*b)->picks.values()) < kMergeShare) {
                    continue;
                }
                // For a station both events hold, the absorbed event's pick replaces the one in a.
                for (const PoolPick& pick : (*b)->picks.values()) {
                    a->picks.put(pick);
                }
                std::erase(core.events, *b);
                // Lifts any wait set before the merge. The search then starts again, because order
                // still lists the erased event and the sizes have changed; it ends since each
                // merge removes one event.
                a->nextSolveT = -std::numeric_limits<double>::infinity();
                merged = true;
            }
            if (merged) {
                break;
            }
        }
    }
}

void HypoService::reclaim(double now) {
    Core& core = *m_core;
    if (core.events.empty() || core.pool->picks.isEmpty()) {
        return;
    }
    // Keys are gathered first because removing picks inside the loop would invalidate its
    // iteration.
    std::vector<QString> taken;
    for (const PoolPick& pick : core.pool->picks.values()) {
        EventPtr best;
        double bestZ = kFitLimitZ;
        for (const EventPtr& event : core.events) {
            const double z = fitZ(*event, pick.onsetT, pick.onsetErrS, pick.lat, pick.lon);
            // Starting at 4, this keeps the closest event within the limit; on a tie the later
            // event wins, and NaN is refused.
            if (z <= bestZ) {
                best = event;
                bestZ = z;
            }
        }
        if (!best) {
            continue;
        }
        best->picks.put(pick);
        // A looser or unpicked onset joins the event without prolonging its life in retireStale.
        if (pick.picked && bestZ <= 3.5) {
            best->lastPickT = now;
        }
        taken.push_back(pick.key);
    }
    for (const QString& key : taken) {
        core.pool->picks.remove(key);
    }
}

void HypoService::retireStale(qint64 wallMs, double now) {
    Core& core = *m_core;
    // Loops over a copy because events are erased from the real list on the way.
    for (const EventPtr& event : std::vector<EventPtr>(core.events)) {
        // A time not yet set counts as age 0, so it cannot retire the event.
        const double sincePick = std::isnan(event->lastPickT) ? 0.0 : now - event->lastPickT;
        const double age = std::isnan(event->startT) ? 0.0 : now - event->startT;
        const bool stale =
            event->estimate &&
            wallMs - event->estimate->estimatedAt.toMSecsSinceEpoch() > kStaleEstimateMs;
        if (sincePick <= kRetireWithoutPicksS && age <= kRetireAgeS && !stale) {
            continue;
        }
        std::erase(core.events, event);
        // An event with an estimate is remembered for 150 s so that shadowedByAny can still match
        // late onsets to it. One without an estimate casts no shadow and is dropped.
        if (event->estimate) {
            event->retiredT = now;
            event->picks.clear();
            core.retired.push_back(event);
        }
    }
    std::erase_if(core.retired,
                  [now](const EventPtr& event) { return now - event->retiredT > kRetiredMemoryS; });
    // A live event, even an unsolved one, cancels the countdown, so the delay starts afresh once
    // the last event has gone.
    if (!core.events.empty() || !core.lastPublished) {
        core.clearSince.reset();
        return;
    }
    if (!core.clearSince) {
        core.clearSince = wallMs;
    }
    // Resetting lastPublished makes the empty value go out once, not on each later call.
    if (wallMs - *core.clearSince > kClearDelayMs) {
        core.lastPublished.reset();
        core.clearSince.reset();
        emitValue(std::nullopt);
    }
}

void HypoService::publish() {
    Core& core = *m_core;
    std::vector<EventPtr> solved;
    std::ranges::copy_if(core.events, std::back_inserter(solved),
                         [](const EventPtr& event) { return event->estimate.has_value(); });
    // Leaves the last output standing while nothing is solved; clearing it is left to retireStale.
    if (solved.empty()) {
        return;
    }
    // The most picks come first and become the main estimate; the stable sort keeps event order on
    // a tie.
    std::ranges::stable_sort(solved, std::greater{},
                             [](const EventPtr& event) { return event->estimate->pickCount; });
    QList<HypoEstimate> siblings;
    for (std::size_t i = 1; i < solved.size(); ++i) {
        siblings.append(*solved[i]->estimate);
    }
    core.lastPublished = solved.front()->estimate->withSiblings(std::move(siblings));
    emitValue(core.lastPublished);
}

}  // namespace varnek
