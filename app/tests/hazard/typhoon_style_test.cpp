/*
 * Checks the typhoon map helpers: colours by grade and agency, the outline drawn from four wind
 * radii, and the search for the track point nearest a position. The outline is verified without
 * stored coordinates: the WGS84 inverse problem is solved from the centre to each vertex, giving
 * back distance and bearing. The search is tested at its limit, at ties and across the
 * antimeridian, where longitudes jump by 360 degrees.
 */
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <numbers>

#include "hazard/palette_color.h"
#include "hazard/typhoon_style.h"

namespace varnek {
namespace {

using namespace typhoon_style;

TyphoonPoint pointAt(double latitude, double longitude) {
    TyphoonPoint point;
    point.position = {latitude, longitude};
    return point;
}

TEST(TyphoonStyle, GradeAndAgencyColours) {
    EXPECT_EQ(hexOf(typhoonGradeColor(TyphoonGrade::td)), QStringLiteral("#51FB52"));
    EXPECT_EQ(hexOf(typhoonGradeColor(TyphoonGrade::superTy)), QStringLiteral("#FF0000"));
    EXPECT_EQ(hexOf(typhoonGradeColor(TyphoonGrade::unknown)), QStringLiteral("#9E9E9E"));
    EXPECT_EQ(hexOf(typhoonAgencyColor(u"中国香港")), QStringLiteral("#FE9104"));
    EXPECT_EQ(hexOf(typhoonAgencyColor(u"美国")), QStringLiteral("#11F7F7"));
    // Exact comparison: a longer name is another agency.
    EXPECT_EQ(hexOf(typhoonAgencyColor(u"中国 ")), QStringLiteral("#B0BEC5"));
    // Agencies without an entry share one fallback colour.
    EXPECT_EQ(hexOf(typhoonAgencyColor(u"韩国")), QStringLiteral("#B0BEC5"));
}

struct OutlineCase {
    const char* name;
    LatLng center;
};

class WindCircle : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(WindCircle, SixtyFourPointsAtTheQuadrantRadii) {
    const LatLng center = GetParam().center;
    // The fields are declared in the order ne, se, nw, sw, but the outline runs clockwise, so the
    // last two radii change places in the array below.
    const WindRadii radii{.ne = 300, .se = 200, .nw = 50, .sw = 100};
    const QList<LatLng> outline = windCirclePolygon(center, radii);
    ASSERT_EQ(outline.size(), 64);
    // Clockwise from north: north-east, south-east, south-west, north-west.
    const double quadrantRadiiKm[] = {300, 200, 100, 50};
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    for (qsizetype i = 0; i < outline.size(); ++i) {
        SCOPED_TRACE(i);
        // Each quadrant has 16 points, 6 degrees apart with both ends included. Point 20 is
        // quadrant 1, step 4: bearing 90 + 24 = 114 and radius 200 km.
        const qsizetype quadrant = i / 16;
        const qsizetype step = i % 16;
        double distance = 0;
        double azimuth = 0;
        double reverseAzimuth = 0;
        wgs84.Inverse(center.latitude, center.longitude, outline[i].latitude, outline[i].longitude,
                      distance, azimuth, reverseAzimuth);
        // Inverse() returns metres while the radii are in kilometres.
        EXPECT_NEAR(distance, quadrantRadiiKm[quadrant] * 1000.0, 1.0);
        const double bearing = static_cast<double>(quadrant * 90 + step * 6);
        // Azimuths come back between -180 and 180, bearings run up to 360. The remainder folds
        // whole turns away: -90 against 270 differs by -360, which becomes 0.
        EXPECT_NEAR(std::remainder(azimuth - bearing, 360.0), 0.0, 1e-6);
        // Longitudes stay on the centre's side of the antimeridian.
        EXPECT_LT(std::abs(outline[i].longitude - center.longitude), 10.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Centres, WindCircle,
                         ::testing::Values(OutlineCase{"Okinawa", {26.2, 127.7}},
                                           OutlineCase{"Antimeridian", {18.0, 179.5}},
                                           OutlineCase{"SouthernHemisphere", {-15.0, -178.0}}),
                         [](const ::testing::TestParamInfo<OutlineCase>& testCase) {
                             // The string becomes part of the test name, so it may hold only
                             // letters, digits and underscores and must be unique.
                             return std::string(testCase.param.name);
                         });

TEST(WindCircle, QuadrantsMeetWithARadialStep) {
    const LatLng center{20.0, 130.0};
    // By position these are ne, se, nw, sw, the same radii as above.
    const QList<LatLng> outline = windCirclePolygon(center, {300, 200, 50, 100});
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    double first = 0;
    double second = 0;
    // Points 15 and 16 share the bearing of 90 degrees but belong to different quadrants, so the
    // outline steps inwards from 300 to 200 km there.
    wgs84.Inverse(center.latitude, center.longitude, outline[15].latitude, outline[15].longitude,
                  first);
    wgs84.Inverse(center.latitude, center.longitude, outline[16].latitude, outline[16].longitude,
                  second);
    EXPECT_NEAR(first, 300'000.0, 1.0);
    EXPECT_NEAR(second, 200'000.0, 1.0);
    // The end of the last quadrant is due north again, at the north-west radius.
    EXPECT_GT(outline[63].latitude, center.latitude);
    EXPECT_NEAR(outline[63].longitude, center.longitude, 1e-9);
}

TEST(NearestTyphoonPoint, AcrossTheAntimeridianAndTies) {
    EXPECT_EQ(nearestTyphoonPoint({}, {20.0, 130.0}, 5.0), std::nullopt);

    const LatLng position{20.0, 179.5};
    // A degree of longitude shrinks by this factor at 20 degrees north, about 0.94. The second
    // point is 1 degree away across the antimeridian, so its distance is 0.94; the first is 9.5
    // degrees off.
    const double k = std::cos(20.0 * std::numbers::pi / 180.0);
    const QList<TyphoonPoint> track{pointAt(20.0, 170.0), pointAt(20.0, -179.5)};
    EXPECT_EQ(nearestTyphoonPoint(track, position, 1.0), 1);
    // The crossing point lies exactly 1° × k away: a limit just below excludes it.
    EXPECT_EQ(nearestTyphoonPoint(track, position, k * (1 - 1e-9)), std::nullopt);
    // The limit is inclusive.
    EXPECT_EQ(nearestTyphoonPoint(track, position, k), 1);

    // Equal distances: the later point wins.
    const QList<TyphoonPoint> tie{pointAt(21.0, 130.0), pointAt(19.0, 130.0), pointAt(25.0, 130.0)};
    EXPECT_EQ(nearestTyphoonPoint(tie, {20.0, 130.0}, 2.0), 1);
    EXPECT_EQ(nearestTyphoonPoint(tie, {20.0, 130.0}, 0.5), std::nullopt);
}

}  // namespace
}  // namespace varnek
