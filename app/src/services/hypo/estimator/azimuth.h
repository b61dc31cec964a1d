#pragma once

#include <span>

#include "models/lat_lng.h"

namespace varnek {

// How well stations surround an epicentre.
struct Coverage {
    double gapDeg = 360.0;  // the largest azimuthal gap, 0..360
};

namespace azimuth {

// Initial great-circle bearing from point 1 to point 2, in [0, 360).
double bearingDeg(double lat1, double lon1, double lat2, double lon2);

// The largest gap between the bearings from the epicentre (lat, lon) to the points;
// 360 for fewer than two points or points that all lie on one bearing.
Coverage coverageOf(std::span<const LatLng> points, double lat, double lon);

}  // namespace azimuth
}  // namespace varnek
