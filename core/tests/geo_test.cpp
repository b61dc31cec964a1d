/*
 * Pins the numeric behaviour of the projection, distance, bounding-box and viewport code with
 * fixed inputs and tolerances. World coordinates run from 0 to 1 with y growing southward, so
 * longitude 0, latitude 0 lands on (0.5, 0.5). The box tests rest on that projection and the
 * viewport tests on both, so a projection error shows up in several tests at once. Argument order
 * differs: projection, boxes and viewports take longitude first, the distance and bearing
 * functions latitude first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geo/bounds.h"
#include "geo/distance.h"
#include "geo/projection.h"
#include "geo/wgs84.h"
#include "map/viewport.h"

namespace {

using namespace varnek_core;
using geo::projection::kLatitudeLimit;
using map::render::Viewport;

// Width, height, centre longitude, centre latitude and zoom. At zoom 0 the world is 256 pixels
// wide, so this viewport holds it exactly.
constexpr Viewport kWorldAtZoom0{256, 256, 0, 0, 0};

TEST(Mercator, ForwardCornersAndCentre) {
    const auto centre = geo::projection::lon_lat_to_mercator(0, 0);
    EXPECT_DOUBLE_EQ(centre.x, 0.5);
    EXPECT_DOUBLE_EQ(centre.y, 0.5);
    // A pole has no finite Mercator y; -90 gives 1.0 because the latitude is first clamped to the
    // limit.
    const auto south_east = geo::projection::lon_lat_to_mercator(180, -90);
    EXPECT_NEAR(south_east.x, 1.0, 1e-12);
    EXPECT_NEAR(south_east.y, 1.0, 1e-12);
    // Longitudes are neither clamped nor wrapped.
    EXPECT_DOUBLE_EQ(geo::projection::lon_lat_to_mercator(540, 0).x, 2.0);
}

TEST(Mercator, LatitudesBeyondTheLimitProjectLikeTheLimit) {
    const double north = geo::projection::lon_lat_to_mercator(0, kLatitudeLimit).y;
    const double south = geo::projection::lon_lat_to_mercator(0, -kLatitudeLimit).y;
    // Exact equality is intended: after clamping, both calls project the same latitude.
    EXPECT_EQ(geo::projection::lon_lat_to_mercator(0, 90).y, north);
    EXPECT_EQ(geo::projection::lon_lat_to_mercator(0, 95).y, north);
    EXPECT_EQ(geo::projection::lon_lat_to_mercator(0, -90).y, south);
}

TEST(Mercator, InverseUndoesForwardAndIsNotClamped) {
    for (const auto& [lon, lat] : {std::pair{135.0, 35.0}, {-73.5, -41.25}, {0.0, 0.0}}) {
        SCOPED_TRACE(lon);
        const auto world = geo::projection::lon_lat_to_mercator(lon, lat);
        const geo::LonLat back = geo::projection::mercator_to_lon_lat(world.x, world.y);
        EXPECT_NEAR(back.lon, lon, 1e-9);
        EXPECT_NEAR(back.lat, lat, 1e-9);
    }
    // y = -0.5 is half a world above the top edge. The inverse must keep going there, to about
    // 89.79 degrees, because viewport bounds with a margin can pass the edge.
    const geo::LonLat above = geo::projection::mercator_to_lon_lat(0.5, -0.5);
    EXPECT_GT(above.lat, kLatitudeLimit);
    EXPECT_LT(above.lat, 90.0);
}

TEST(Haversine, KnownDistances) {
    // 12742017.6 m is the sphere's diameter, so this product is half the circumference, about
    // 20015 km: the distance between antipodes. One degree is 1/180 of it, 111195.08 m.
    const double quarter = 12742017.6 * std::numbers::pi / 2.0;
    struct Case {
        double lat1, lon1, lat2, lon2, metres;
    };
    // The last pair is antipodal but off the equator, where rounding in the haversine term matters
    // most.
    for (const Case c :
         {Case{35, 135, 35, 135, 0.0}, Case{0, 0, 0, 1, 111195.08}, Case{0, 0, 1, 0, 111195.08},
          Case{0, 0, 0, 180, quarter}, Case{82, 177, -82, -3, quarter}}) {
        SCOPED_TRACE(testing::Message()
                     << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2);
        const double metres = geo::distance::haversine_m(c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_NEAR(metres, c.metres, 0.01);
        EXPECT_NEAR(geo::distance::haversine_km(c.lat1, c.lon1, c.lat2, c.lon2), c.metres / 1000.0,
                    1e-5);
    }
}

// Published geodesic distances on WGS-84: a degree along the equator and along a meridian,
// and the line from Flinders Peak to Buninyong used to test Vincenty's formulas.
TEST(Wgs84, KnownDistances) {
    struct Case {
        double lat1, lon1, lat2, lon2, metres;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, 1.0, 111319.491},
        {0.0, 0.0, 1.0, 0.0, 110574.389},
        {-(37 + 57 / 60.0 + 3.72030 / 3600), 144 + 25 / 60.0 + 29.52440 / 3600,
         -(37 + 39 / 60.0 + 10.15610 / 3600), 143 + 55 / 60.0 + 35.38390 / 3600, 54972.271},
        {35.0, 139.0, 35.0, 139.0, 0.0},
    };
    // Each pair is measured in both directions, to the millimetre. A spherical formula would fail
    // here, since it gives the equatorial and the meridian degree the same length.
    for (const Case& c : cases) {
        EXPECT_NEAR(geo::wgs84::distance_m(c.lat1, c.lon1, c.lat2, c.lon2), c.metres, 0.001);
        EXPECT_NEAR(geo::wgs84::distance_m(c.lat2, c.lon2, c.lat1, c.lon1), c.metres, 0.001);
    }
    // The kilometre form yields whole numbers, 111319.491 m becoming 111. It also turns a
    // non-finite input into 0, whereas the metre form lets NaN through.
    EXPECT_EQ(geo::wgs84::distance_km(0.0, 0.0, 0.0, 1.0), 111);
    EXPECT_TRUE(std::isnan(
        geo::wgs84::distance_m(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, 1.0)));
    EXPECT_EQ(geo::wgs84::distance_km(0.0, std::numeric_limits<double>::infinity(), 0.0, 1.0), 0);
}

TEST(Bearing, CompassPointsAndSamePoint) {
    struct Case {
        double lat2, lon2, degrees;
    };
    // West must come out as 270, not -90, and coinciding points as 0, which keeps results in the
    // half-open range from 0 to 360.
    for (const Case c :
         {Case{1, 0, 0}, Case{0, 1, 90}, Case{-1, 0, 180}, Case{0, -1, 270}, Case{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.lat2 << "," << c.lon2);
        const double bearing = geo::distance::bearing_deg(0, 0, c.lat2, c.lon2);
        EXPECT_NEAR(bearing, c.degrees, 1e-12);
        EXPECT_GE(bearing, 0.0);
        EXPECT_LT(bearing, 360.0);
    }
}

TEST(GeoBounds, WorldRectangleRoundTrip) {
    const geo::GeoBounds box{120, 20, 150, 46};
    const geo::WorldRect rect = box.to_world();
    EXPECT_LT(rect.x0, rect.x1);
    EXPECT_LT(rect.y0, rect.y1);  // top-left first: the northern edge has the smaller y
    const geo::GeoBounds back = geo::GeoBounds::from_world(rect.x0, rect.y0, rect.x1, rect.y1);
    EXPECT_NEAR(back.min_lon, 120, 1e-9);
    EXPECT_NEAR(back.min_lat, 20, 1e-9);
    EXPECT_NEAR(back.max_lon, 150, 1e-9);
    EXPECT_NEAR(back.max_lat, 46, 1e-9);

    const geo::GeoBounds whole = geo::GeoBounds::from_world(0, 0, 1, 1);
    EXPECT_DOUBLE_EQ(whole.min_lon, -180);
    EXPECT_DOUBLE_EQ(whole.max_lon, 180);
    EXPECT_NEAR(whole.max_lat, kLatitudeLimit, 1e-9);
    EXPECT_NEAR(whole.min_lat, -kLatitudeLimit, 1e-9);
}

TEST(GeoBounds, GrowsFromTheInvertedWorldBoxAndSkipsNaN) {
    geo::GeoBounds box = geo::GeoBounds::empty();
    EXPECT_EQ(box, (geo::GeoBounds{180, 90, -180, -90}));
    EXPECT_FALSE(box.meets({-179, -89, 179, 89}));

    // Each coordinate is handled on its own, so a NaN longitude does not discard its latitude. The
    // first call sets both latitudes to 10; the second raises max_lon to 200 but leaves min_lon at
    // its starting 180.
    box.include(std::numeric_limits<double>::quiet_NaN(), 10);
    box.include(200, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(box, (geo::GeoBounds{180, 10, 200, 10}));
}

TEST(GeoBounds, MeetsWhenEdgesTouch) {
    const geo::GeoBounds box{0, 0, 10, 10};
    EXPECT_TRUE(box.meets({10, 10, 20, 20}));
    EXPECT_FALSE(box.meets({10.000001, 0, 20, 10}));
    // Comparisons with NaN are false, so the overlap test has to be phrased so that a false
    // comparison means no overlap.
    EXPECT_FALSE(box.meets({std::numeric_limits<double>::quiet_NaN(), 0, 5, 5}));
}

TEST(Viewport, ProjectsTheCentreToTheMiddle) {
    const auto origin = kWorldAtZoom0.project(0, 0);
    EXPECT_EQ(origin, (map::render::Point2D{128.0, 128.0}));
    const auto corner = kWorldAtZoom0.project(-180, kLatitudeLimit);
    EXPECT_NEAR(corner.x, 0.0, 1e-9);
    EXPECT_NEAR(corner.y, 0.0, 1e-9);
    const Viewport japan{800, 600, 135, 35, 5};
    // The point is the viewport's own centre, so its offset must be exactly zero, leaving half the
    // size: 800 / 2 and 600 / 2.
    EXPECT_EQ(japan.project(135, 35), (map::render::Point2D{400.0, 300.0}));
    // One zoom level doubles the distance from the centre.
    const Viewport closer{800, 600, 135, 35, 6};
    EXPECT_NEAR(closer.project(136, 35).x - 400.0, 2 * (japan.project(136, 35).x - 400.0), 1e-9);
}

TEST(Viewport, GeoBoundsWithMarginMayPassTheWorld) {
    // Eight pixels at zoom 0 are 8 * 360 / 256 = 11.25 degrees, hence 180 + 11.25 = 191.25 on
    // either side, without wrapping.
    const geo::GeoBounds box = kWorldAtZoom0.geo_bounds(8);
    EXPECT_DOUBLE_EQ(box.min_lon, -191.25);
    EXPECT_DOUBLE_EQ(box.max_lon, 191.25);
    EXPECT_GT(box.max_lat, kLatitudeLimit);
    EXPECT_LT(box.min_lat, -kLatitudeLimit);

    const Viewport japan{800, 600, 135, 35, 5};
    const geo::GeoBounds visible = japan.geo_bounds(0);
    // Projecting the visible corners back must give the screen corners. This works only while the
    // box stays within the latitude limit, because project clamps and geo_bounds does not.
    const auto top_left = japan.project(visible.min_lon, visible.max_lat);
    const auto bottom_right = japan.project(visible.max_lon, visible.min_lat);
    EXPECT_NEAR(top_left.x, 0, 1e-6);
    EXPECT_NEAR(top_left.y, 0, 1e-6);
    EXPECT_NEAR(bottom_right.x, 800, 1e-6);
    EXPECT_NEAR(bottom_right.y, 600, 1e-6);
}

}  // namespace
