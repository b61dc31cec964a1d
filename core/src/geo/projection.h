#pragma once

#include "geo/lon_lat.h"

// Web-Mercator in normalised world coordinates: x from 0 (longitude -180) to 1
// (longitude 180) eastwards, y from 0 (the northern latitude limit) to 1 (the
// southern one) southwards.
namespace varnek_core::geo::projection {

// The latitude at which the Web-Mercator world is square; latitudes are clamped
// to +-this before the forward formula.
inline constexpr double kLatitudeLimit = 85.0511287798066;

struct WorldPoint {
    double x = 0.0;
    double y = 0.0;
};

// Longitudes are neither clamped nor wrapped: 540 gives x = 2.
WorldPoint lon_lat_to_mercator(double lon, double lat);

// Nothing is clamped: y outside 0..1 gives latitudes beyond the limit, towards +-90.
LonLat mercator_to_lon_lat(double x, double y);

}  // namespace varnek_core::geo::projection
