#include "geo_names/wgs84_geodesic.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace varnek::wgs84_geodesic {

// GeographicLib solves both problems with Karney's series, which agree with
// Vincenty's iterations to well below a millimetre and, unlike them, also
// converge for nearly antipodal points.

LatLng offset(const LatLng& from, double distanceMeters, double bearingDegrees) {
    LatLng to;
    GeographicLib::Geodesic::WGS84().Direct(from.latitude, from.longitude, bearingDegrees,
                                            distanceMeters, to.latitude, to.longitude);
    return to;
}

qint64 distanceKm(const LatLng& a, const LatLng& b) {
    double meters = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude, a.longitude, b.latitude, b.longitude,
                                             meters);
    if (!std::isfinite(meters)) {
        return 0;
    }
    return std::llround(meters / 1000.0);
}

}  // namespace varnek::wgs84_geodesic
