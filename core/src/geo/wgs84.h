#pragma once

// Distances on the WGS-84 ellipsoid, where the sphere of geo/distance.h is not
// close enough (reach tests measured in whole kilometres).
namespace varnek_core::geo::wgs84 {

// Geodesic distance in metres by Vincenty's inverse formula, within a fraction of a
// millimetre of Karney's series for points that are not nearly antipodal (there the
// iteration may stop unconverged, a few metres off). NaN for a coordinate that is
// not finite.
double distance_m(double lat1, double lon1, double lat2, double lon2);

// The same distance in whole kilometres, halves rounded away from zero; 0 when it
// cannot be computed.
long long distance_km(double lat1, double lon1, double lat2, double lon2);

}  // namespace varnek_core::geo::wgs84
