/*
 * Computes great-circle distance and initial bearing on a sphere, converting the degrees it is
 * given to radians before any trigonometry.
 */
#include "geo/distance.h"

#include <cmath>

#include "geo/angles.h"

namespace varnek_core::geo::distance {

namespace {

double squared(double value) {
    return value * value;
}

}  // namespace

double haversine_m(double lat1, double lon1, double lat2, double lon2) {
    const double phi1 = to_radians(lat1);
    const double phi2 = to_radians(lat2);
    const double d_phi = phi2 - phi1;
    // A jump across the date line needs no wrapping: the squared sine of half the difference
    // repeats every 360 degrees.
    const double d_lambda = to_radians(lon2 - lon1);
    const double h = squared(std::sin(d_phi / 2.0)) +
                     std::cos(phi1) * std::cos(phi2) * squared(std::sin(d_lambda / 2.0));
    // The central angle is 2 * asin(sqrt(h)); multiplying by the diameter instead of the radius
    // supplies the 2.
    return kEarthDiameterM * std::asin(std::sqrt(h));
}

double haversine_km(double lat1, double lon1, double lat2, double lon2) {
    return haversine_m(lat1, lon1, lat2, lon2) / 1000.0;
}

double bearing_deg(double lat1, double lon1, double lat2, double lon2) {
    const double phi1 = to_radians(lat1);
    const double phi2 = to_radians(lat2);
    const double d_lambda = to_radians(lon2 - lon1);
    const double theta = std::atan2(
        std::sin(d_lambda) * std::cos(phi2),
        std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(d_lambda));
    // atan2 answers in -180..180, so 360 is added before fmod: -90 becomes 270, while 90 becomes
    // 450 and then 90 again.
    return std::fmod(to_degrees(theta) + 360.0, 360.0);
}

}  // namespace varnek_core::geo::distance
