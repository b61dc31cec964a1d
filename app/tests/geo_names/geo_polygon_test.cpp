#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "geo_names/geo_polygon.h"

namespace varnek {
namespace {

using nlohmann::json;

// A 10 x 10 degree square with a 2 x 2 hole in its middle.
GeoPolygon squareWithHole() {
    return GeoPolygon::fromJson(json::array({
        json::array({0, 0, 10, 0, 10, 10, 0, 10}),
        json::array({4, 4, 6, 4, 6, 6, 4, 6}),
    }));
}

TEST(GeoPolygon, ContainsByEvenOddOutsideItsHoles) {
    const GeoPolygon polygon = squareWithHole();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double lon;
        double lat;
        bool inside;
    };
    const Case cases[] = {
        {"inside the outer ring", 2, 2, true}, {"inside the hole", 5, 5, false},
        {"between hole and edge", 5, 8, true}, {"beyond the box", 11, 5, false},
        {"NaN longitude", kNaN, 5, false},     {"NaN latitude", 5, kNaN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(polygon.contains(c.lon, c.lat), c.inside);
    }
    EXPECT_EQ(polygon.minLon(), 0);
    EXPECT_EQ(polygon.maxLon(), 10);
    EXPECT_EQ(polygon.minLat(), 0);
    EXPECT_EQ(polygon.maxLat(), 10);
}

TEST(GeoPolygon, ConcaveRingAndHoleReachingOutsideTheOuterRing) {
    // An L shape: the notch at the top right is outside.
    const GeoPolygon shape =
        GeoPolygon::fromJson(json::array({json::array({0, 0, 4, 0, 4, 2, 2, 2, 2, 4, 0, 4})}));
    EXPECT_TRUE(shape.contains(1, 3));
    EXPECT_TRUE(shape.contains(3, 1));
    EXPECT_FALSE(shape.contains(3, 3));

    // A hole is tested on its own, so one that pokes out still only removes.
    const GeoPolygon clipped = GeoPolygon::fromJson(json::array(
        {json::array({0, 0, 4, 0, 4, 4, 0, 4}), json::array({3, -1, 5, -1, 5, 5, 3, 5})}));
    EXPECT_TRUE(clipped.contains(1, 1));
    EXPECT_FALSE(clipped.contains(3.5, 1));
}

TEST(GeoPolygon, OuterRingWithoutPointsContainsNothing) {
    const GeoPolygon empty = GeoPolygon::fromJson(json::array({json::array()}));
    EXPECT_EQ(empty.minLon(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(empty.maxLat(), -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(empty.contains(0, 0));
    EXPECT_FALSE(empty.contains(std::nan(""), std::nan("")));
}

TEST(GeoPolygon, RejectsMalformedJson) {
    const json bad[] = {
        json::array(),                                     // no rings
        json::object(),                                    // not an array
        json::array({json::array({0, 0, 1})}),             // odd coordinate count
        json::array({json::array({0, "0", 1, 1, 0, 1})}),  // text coordinate
        json::array({5}),                                  // ring not an array
    };
    for (const json& polygon : bad) {
        SCOPED_TRACE(polygon.dump());
        EXPECT_THROW(GeoPolygon::fromJson(polygon), std::invalid_argument);
    }
}

}  // namespace
}  // namespace varnek
