/*
 * Checks travel along the WGS84 ellipsoid: offset() finds the point at a given distance in metres
 * and bearing, and distanceKm() measures back in whole kilometres. Because of that rounding, the
 * results can be compared exactly.
 */
#include <gtest/gtest.h>

#include <limits>

#include "geo_names/wgs84_geodesic.h"

namespace varnek {
namespace {

using namespace wgs84_geodesic;

TEST(Wgs84Geodesic, OffsetAndDistanceAreInverse) {
    // The last start lies about 56 km from the north pole, so 100 km due north crosses it. The
    // start at -170 leads close to the date line.
    const LatLng starts[] = {{0, 0}, {35.68, 139.77}, {-60, -170}, {89.5, 20}};
    for (const LatLng& start : starts) {
        for (double bearing = 0; bearing < 360; bearing += 45) {
            SCOPED_TRACE(::testing::Message()
                         << start.latitude << ", " << start.longitude << " on " << bearing);
            const LatLng end = offset(start, 100'000, bearing);
            EXPECT_LE(std::abs(end.longitude), 180);
            EXPECT_EQ(distanceKm(start, end), 100);
            EXPECT_EQ(distanceKm(end, start), 100);
        }
    }
    // Due east on the equator stays on it; one degree there is 111.319 km.
    const LatLng east = offset({0, 179.5}, 111'319.49, 90);
    EXPECT_NEAR(east.latitude, 0, 1e-12);
    EXPECT_NEAR(east.longitude, -179.5, 1e-6);  // wrapped
    EXPECT_EQ(distanceKm({0, 10}, {0, 11}), 111);
    EXPECT_EQ(distanceKm({0, 0}, {0, 0}), 0);
    // Rounded, not cut: 1.501 km along a meridian counts 2, 1.499 km 1.
    EXPECT_EQ(distanceKm({10, 10}, offset({10, 10}, 1501, 0)), 2);
    EXPECT_EQ(distanceKm({10, 10}, offset({10, 10}, 1499, 0)), 1);
}

TEST(Wgs84Geodesic, UncomputableDistanceIsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A coordinate that is NaN or infinite gives 0, the same answer as two equal points, so a
    // caller cannot tell these cases apart by the result.
    EXPECT_EQ(distanceKm({nan, 0}, {1, 1}), 0);
    EXPECT_EQ(distanceKm({0, 0}, {1, std::numeric_limits<double>::infinity()}), 0);
}

}  // namespace
}  // namespace varnek
