#include "services/hypo/hypo_estimate.h"

#include <algorithm>
#include <cmath>

#include "core/travel_time.h"

namespace varnek {
namespace {

constexpr double kPSpeedKmPerS = 6.7;
constexpr double kSSpeedKmPerS = 3.9;
constexpr double kDefaultDepthKm = 10.0;
constexpr double kMaxRadiusMeters = 3'000'000.0;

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

}  // namespace

QList<HypoEstimate> HypoEstimate::allEvents() const {
    QList<HypoEstimate> all;
    all.reserve(siblings.size() + 1);
    all.append(*this);
    all.append(siblings);
    return all;
}

double HypoEstimate::elapsedS() const {
    return positiveOrZero(secondsBetween(originTime, updatedAt));
}

double HypoEstimate::elapsedAtS(qint64 instantMs) const {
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
    if (fromTable && std::isfinite(*fromTable) && *fromTable > 0) {
        return std::clamp(*fromTable, 0.0, kMaxRadiusMeters);
    }
    const double speed = sWave ? kSSpeedKmPerS : kPSpeedKmPerS;
    return std::clamp(seconds * speed * 1000.0, 0.0, kMaxRadiusMeters);
}

}  // namespace varnek
