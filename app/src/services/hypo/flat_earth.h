#pragma once

#include <cmath>
#include <numbers>

namespace varnek::flat_earth {

// Kilometres between two points on a plane laid through their mean latitude: the
// distance every stage of the local hypocentre pipeline measures with. Good to a few
// per cent over the couple of hundred kilometres an event spans, and far cheaper than
// a geodesic.
inline double distanceKm(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kKmPerDegreeLon = 111.32;
    constexpr double kKmPerDegreeLat = 110.574;
    const double meanLatRad = (lat1 + lat2) / 2.0 * std::numbers::pi / 180.0;
    const double dx = (lon2 - lon1) * std::cos(meanLatRad) * kKmPerDegreeLon;
    const double dy = (lat2 - lat1) * kKmPerDegreeLat;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace varnek::flat_earth
