#include "services/hypo/estimator/azimuth.h"

#include <algorithm>
#include <vector>

#include "geo_names/geo_measure.h"

namespace varnek::azimuth {

double bearingDeg(double lat1, double lon1, double lat2, double lon2) {
    return geo_measure::bearing(lat1, lon1, lat2, lon2);
}

Coverage coverageOf(std::span<const LatLng> points, double lat, double lon) {
    if (points.size() < 2) {
        return {};
    }
    std::vector<double> bearings;
    bearings.reserve(points.size());
    for (const LatLng& point : points) {
        bearings.push_back(bearingDeg(lat, lon, point.latitude, point.longitude));
    }
    // Stable: a station off the globe gives a bearing that is not a number, which an
    // unstable sort may not survive.
    std::stable_sort(bearings.begin(), bearings.end());
    double gap = 360.0 - (bearings.back() - bearings.front());
    for (std::size_t i = 1; i < bearings.size(); ++i) {
        gap = std::max(gap, bearings[i] - bearings[i - 1]);
    }
    return {std::clamp(gap, 0.0, 360.0)};
}

}  // namespace varnek::azimuth
