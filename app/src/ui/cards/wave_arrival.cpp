/*
 * Turns an epicentre, depth and origin time into the moments the P and S waves reach home. The
 * epicentre, the distance and the travel times are each checked, and a failure at one of them
 * gives no result instead of a partial one.
 */
#include "ui/cards/wave_arrival.h"

#include <cmath>
#include <numbers>

#include "seismology/travel_time.h"

namespace varnek {
namespace {

constexpr double kKmPerDegreeLongitude = 111.32;
constexpr double kKmPerDegreeLatitude = 110.574;

// Also keeps the millisecond count within range of its integer type.
constexpr double kMaxTravelS = 1e9;

bool usableTravel(double seconds) {
    return std::isfinite(seconds) && seconds >= 0 && seconds < kMaxTravelS;
}

// Rounds to the nearest millisecond: 12.3456 s adds 12346 ms. Needs a time that passed
// usableTravel, since llround has no defined result beyond its range.
EpochMs after(EpochMs origin, double seconds) {
    return origin + std::chrono::milliseconds(std::llround(seconds * 1000.0));
}

}  // namespace

std::optional<WaveArrival> WaveArrival::estimate(LatLng home, EpochMs origin, double depthKm,
                                                 double latitude, double longitude) {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 ||
        std::abs(longitude) > 180) {
        return std::nullopt;
    }
    // A degree of longitude shrinks toward the poles, so it is scaled at the mean latitude. From
    // 35 to 37 degrees north and 1 degree east, dx is about 90.1 km, dy 221.1 and the distance
    // 238.8.
    const double meanLatitudeRad = (home.latitude + latitude) / 2.0 * std::numbers::pi / 180.0;
    const double dx =
        (longitude - home.longitude) * std::cos(meanLatitudeRad) * kKmPerDegreeLongitude;
    const double dy = (latitude - home.latitude) * kKmPerDegreeLatitude;
    const double distanceKm = std::sqrt(dx * dx + dy * dy);
    // Home is not checked above; a NaN in it ends up here.
    if (!std::isfinite(distanceKm)) {
        return std::nullopt;
    }
    const double depth = std::isfinite(depthKm) && depthKm > 0 ? depthKm : 0.0;
    const travel_time::TravelTimeFunction travel = travel_time::travelTimeFor(latitude, longitude);
    const double pTravelS = travel(depth, distanceKm, false);
    const double sTravelS = travel(depth, distanceKm, true);
    if (!usableTravel(pTravelS) || !usableTravel(sTravelS)) {
        return std::nullopt;
    }
    return WaveArrival{.distanceKm = distanceKm,
                       .pTravelS = pTravelS,
                       .sTravelS = sTravelS,
                       .pArrival = after(origin, pTravelS),
                       .sArrival = after(origin, sTravelS)};
}

}  // namespace varnek
