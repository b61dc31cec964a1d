/*
 * Maps degrees to the normalised Web-Mercator square and back with closed formulas; the inverse
 * undoes the forward one for latitudes within the limit.
 */
#include "geo/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geo/angles.h"

namespace varnek_core::geo::projection {

WorldPoint lon_lat_to_mercator(double lon, double lat) {
    // Without the clamp y would run off towards infinity at the poles, where the logarithm
    // diverges.
    const double phi = to_radians(std::clamp(lat, -kLatitudeLimit, kLatitudeLimit));
    const double x = (lon + 180.0) / 360.0;
    const double y =
        (1.0 - std::log(std::tan(std::numbers::pi / 4.0 + phi / 2.0)) / std::numbers::pi) / 2.0;
    return {x, y};
}

LonLat mercator_to_lon_lat(double x, double y) {
    return {360.0 * x - 180.0,
            to_degrees(std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * y))))};
}

}  // namespace varnek_core::geo::projection
