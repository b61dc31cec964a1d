/*
 * Provides the geometry behind the gazetteer searches, with all angles in degrees. haversineKm()
 * and bearing() work on a sphere, while ringDistanceKm() uses a flat projection around the query
 * point, which suits short distances. The functions share only constants and keep no state.
 */
#include "geo_names/geo_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnek::geo_measure {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kEarthDiameterKm = 12742.0;
constexpr double kKmPerDegreeLon = 111.32;
constexpr double kKmPerDegreeLat = 110.57;

}  // namespace

double haversineKm(double lat1, double lon1, double lat2, double lon2) {
    const double phi1 = lat1 * kRadiansPerDegree;
    const double phi2 = lat2 * kRadiansPerDegree;
    const double halfDPhi = std::sin((lat2 - lat1) * kRadiansPerDegree / 2.0);
    // Squaring this sine makes the way round irrelevant: longitudes 179 and -179 count as 2
    // degrees apart.
    const double halfDLambda = std::sin((lon2 - lon1) * kRadiansPerDegree / 2.0);
    const double h =
        halfDPhi * halfDPhi + std::cos(phi1) * std::cos(phi2) * halfDLambda * halfDLambda;
    return kEarthDiameterKm * std::asin(std::sqrt(h));
}

double bearing(double lat1, double lon1, double lat2, double lon2) {
    const double phi1 = lat1 * kRadiansPerDegree;
    const double phi2 = lat2 * kRadiansPerDegree;
    const double dLambda = (lon2 - lon1) * kRadiansPerDegree;
    const double theta = std::atan2(
        std::sin(dLambda) * std::cos(phi2),
        std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    // atan2 yields -180 to 180, so -90 becomes 270.
    return std::fmod(theta * 180.0 / kPi + 360.0, 360.0);
}

double ringDistanceKm(const std::vector<double>& coordinates, double lon, double lat, bool closed) {
    const std::size_t points = coordinates.size() / 2;
    // The query point becomes the origin, and longitude is scaled by the cosine of its latitude.
    const double kx = std::cos(kPi * lat / 180.0) * kKmPerDegreeLon;
    const double ky = kKmPerDegreeLat;
    const auto toKm = [&](std::size_t i, double& x, double& y) {
        x = (coordinates[2 * i] - lon) * kx;
        y = (coordinates[2 * i + 1] - lat) * ky;
    };
    if (points == 0 || (!closed && points < 2)) {
        // Infinity loses every "nearer than" comparison, so callers need no special case.
        return std::numeric_limits<double>::infinity();
    }
    double best = std::numeric_limits<double>::infinity();
    const auto measure = [&](std::size_t from, std::size_t to) {
        double ax = 0.0;
        double ay = 0.0;
        double bx = 0.0;
        double by = 0.0;
        toKm(from, ax, ay);
        toKm(to, bx, by);
        const double dx = bx - ax;
        const double dy = by - ay;
        const double lengthSquared = dx * dx + dy * dy;
        // t is the foot of the perpendicular from the origin, clamped to the ends of the segment.
        // Repeated points give zero length, where t = 0 avoids dividing by zero.
        const double t =
            lengthSquared == 0.0 ? 0.0 : std::clamp(-(ax * dx + ay * dy) / lengthSquared, 0.0, 1.0);
        const double px = ax + t * dx;
        const double py = ay + t * dy;
        // Squares are compared here, and the single root is taken at the end.
        best = std::min(best, px * px + py * py);
    };
    if (closed) {
        measure(points - 1, 0);
    }
    for (std::size_t i = 0; i + 1 < points; ++i) {
        measure(i, i + 1);
    }
    return std::sqrt(best);
}

double latitudeFactor(double lat) {
    // The floor takes over beyond about 87 degrees and keeps a division by this factor finite at
    // the poles.
    return std::max(std::cos(kPi * lat / 180.0), 0.05);
}

}  // namespace varnek::geo_measure
