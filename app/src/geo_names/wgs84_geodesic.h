#pragma once

#include <QtGlobal>

#include "models/lat_lng.h"

// Geodesics on the WGS-84 ellipsoid for the map: where a wave front or a felt
// radius reaches, and how far apart two points are. Beside geo_measure, whose
// sphere is good enough for naming places but not for drawing distances.
namespace varnek::wgs84_geodesic {

// The point reached from `from` after `distanceMeters` along the geodesic that
// leaves on `bearingDegrees` (clockwise from north). The longitude is wrapped
// into -180..180. Non-finite input gives non-finite coordinates.
LatLng offset(const LatLng& from, double distanceMeters, double bearingDegrees);

// The geodesic distance in whole kilometres, halves rounded away from zero; 0
// when it cannot be computed (a coordinate that is not finite).
qint64 distanceKm(const LatLng& a, const LatLng& b);

}  // namespace varnek::wgs84_geodesic
