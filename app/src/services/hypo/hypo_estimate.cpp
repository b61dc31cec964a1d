/*
 * Turns the times stored in an earthquake estimate into elapsed seconds and wave-front radii, and
 * joins an estimate with its siblings into one list. Elapsed time has two parts, origin to
 * updatedAt and estimatedAt to the queried instant; a part that is negative or not finite counts
 * as zero, so the radius code works on usable seconds. The list functions build copies and leave
 * the estimate itself unchanged.
 */
#include "services/hypo/hypo_estimate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "seismology/travel_time.h"

namespace varnek {
namespace {

constexpr double kPSpeedKmPerS = 6.7;
constexpr double kSSpeedKmPerS = 3.9;
constexpr double kDefaultDepthKm = 10.0;
constexpr double kMaxRadiusMeters = 3'000'000.0;
constexpr double kMaxFrontKm = 3000.0;

// The finite test turns the NaN that secondsBetween gives for an invalid time into 0.
double positiveOrZero(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

// Seconds from `from` to `to`; NaN when either is not a valid time.
double secondsBetween(const QDateTime& from, const QDateTime& to) {
    if (!from.isValid() || !to.isValid()) {
        return std::nan("");
    }
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

// An estimate without a detection time sorts after every one that has it.
qint64 detectionKey(const HypoEstimate& estimate) {
    return estimate.firstDetectedAt.isValid() ? estimate.firstDetectedAt.toMSecsSinceEpoch()
                                              : std::numeric_limits<qint64>::max();
}

}  // namespace

HypoEstimate HypoEstimate::withSiblings(QList<HypoEstimate> others) const {
    HypoEstimate copy = *this;
    copy.siblings = std::move(others);
    return copy;
}

QList<HypoEstimate> HypoEstimate::allEvents() const {
    QList<HypoEstimate> all;
    all.reserve(siblings.size() + 1);
    // The first entry is a full copy and still carries its own siblings, so the list is nested,
    // not flat.
    all.append(*this);
    all.append(siblings);
    return all;
}

QList<HypoEstimate> HypoEstimate::stableEvents() const {
    QList<HypoEstimate> events = allEvents();
    std::stable_sort(events.begin(), events.end(),
                     [](const HypoEstimate& a, const HypoEstimate& b) {
                         const qint64 aMs = detectionKey(a);
                         const qint64 bMs = detectionKey(b);
                         // Ids settle equal times, so two events detected in the same millisecond
                         // keep their order even when the main estimate and a sibling change
                         // places.
                         if (aMs != bMs) {
                             return aMs < bMs;
                         }
                         return a.id < b.id;
                     });
    return events;
}

double HypoEstimate::elapsedS() const {
    return positiveOrZero(secondsBetween(originTime, updatedAt));
}

double HypoEstimate::elapsedAtS(qint64 instantMs) const {
    // An instant before the solve gives a negative value that is cut to 0, so a front is not drawn
    // smaller than at the solve. With 8 s from origin to updatedAt and 2.5 s since estimatedAt,
    // the result is 10.5 s.
    const double sinceSolve =
        estimatedAt.isValid()
            ? static_cast<double>(instantMs - estimatedAt.toMSecsSinceEpoch()) / 1000.0
            : 0.0;
    return positiveOrZero(elapsedS() + positiveOrZero(sinceSolve));
}

double HypoEstimate::waveRadiusMetersAt(qint64 instantMs, bool sWave) const {
    const double seconds = elapsedAtS(instantMs);
    if (seconds <= 0) {
        return 0.0;
    }
    const double depth = depthKm > 0 ? depthKm : kDefaultDepthKm;
    const std::optional<double> fromTable =
        travel_time::jmaWaveRadiusMeters(sWave, lat, lon, depth, seconds);
    // An empty, non-finite or zero table result falls through to constant speed: 10 s of S wave
    // gives 39,000 m.
    if (fromTable && std::isfinite(*fromTable) && *fromTable > 0) {
        return std::clamp(*fromTable, 0.0, kMaxRadiusMeters);
    }
    const double speed = sWave ? kSSpeedKmPerS : kPSpeedKmPerS;
    return std::clamp(seconds * speed * 1000.0, 0.0, kMaxRadiusMeters);
}

// Takes no instant, so unlike waveRadiusMetersAt it stands still between solves.
double HypoEstimate::pWaveKm() const {
    return std::clamp(elapsedS() * kPSpeedKmPerS, 0.0, kMaxFrontKm);
}

double HypoEstimate::sWaveKm() const {
    return std::clamp(elapsedS() * kSSpeedKmPerS, 0.0, kMaxFrontKm);
}

}  // namespace varnek
