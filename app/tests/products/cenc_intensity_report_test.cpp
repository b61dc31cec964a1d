/*
 * Checks how a feed document becomes a CencIntensityReport and what the report then derives from
 * its polygons and stations: bounds, strongest degree, list of degrees, emptiness. The parsing
 * tests start from one valid document, kReport, and change copies of it, so a failure points at
 * the member changed. The tests of derived values build reports directly, which lets them use NaN
 * and huge numbers that JSON cannot carry or a feed would hardly send.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "feed_cases.h"
#include "products/cenc_intensity_report.h"

namespace varnek {
namespace {

using nlohmann::json;
using namespace Qt::StringLiterals;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Holds edge cases on purpose: an empty ring, null measurements, and whole numbers (900, 3, 2)
// where other entries have decimals. Tests that alter it work on a copy.
const json kReport = json::parse(R"({
    "publishedAt": 1700000000000, "eventId": 42, "description": "烈度图", "productId": 7,
    "polygons": [
        {"degree": 7, "threshold": 6.5, "areaKm2": 120.5,
         "ring": [[103.0, 31.0], [103.5, 31.2], [103.2, 31.6]]},
        {"degree": 6, "threshold": 5.5, "areaKm2": 900, "ring": []}
    ],
    "stations": [
        {"station": "51ABC", "longitude": 104.1, "latitude": 30.5, "intensity": 5.4,
         "town": "成都", "distanceKm": 80.2, "pga": 35.1, "pgv": null},
        {"station": "51XYZ", "longitude": 102.8, "latitude": 30.9, "intensity": 3,
         "town": "雅安", "distanceKm": null, "pga": null, "pgv": 2}
    ]
})");

TEST(CencIntensityReport, ReadsPolygonsAndStations) {
    const CencIntensityReport report = CencIntensityReport::fromFeed(kReport);
    EXPECT_EQ(report.eventId, 42);
    EXPECT_EQ(report.description, u"烈度图");
    ASSERT_EQ(report.polygons.size(), 2);
    EXPECT_EQ(report.polygons[0].degree, 7);
    // Points keep the feed's order, longitude before latitude.
    EXPECT_EQ(report.polygons[0].ring,
              (QList<CencGeoPoint>{{103.0, 31.0}, {103.5, 31.2}, {103.2, 31.6}}));
    EXPECT_TRUE(report.polygons[1].ring.isEmpty());
    ASSERT_EQ(report.stations.size(), 2);
    // Equal to a record of just four values, although the feed entry also has a town, a distance
    // and pga: those do not take part in the comparison.
    EXPECT_EQ(report.stations[0], (CencStationIntensity{u"51ABC"_s, 104.1, 30.5, 5.4}));
    EXPECT_EQ(report.stations[1].intensity, 3.0);
    EXPECT_FALSE(report.isEmpty());
    // Order is south, west, north, east. Rings and stations both count: 31.6 comes from the ring,
    // the other three sides from the two stations.
    EXPECT_EQ(report.bounds(), (CencGeoBounds{30.5, 102.8, 31.6, 104.1}));
    EXPECT_EQ(report.maxDegree(), 7);
    // Distinct degrees, strongest first: 7 and 6 from the polygons, then 5.4 rounded to 5, and 3.
    EXPECT_EQ(report.degrees(), (QList<qint64>{7, 6, 5, 3}));
}

TEST(CencIntensityReport, OptionalMembersMayBeNullOrMissing) {
    json document = kReport;
    // Null and absent are treated alike for optional members, and neither changes the report that
    // is compared.
    document["publishedAt"] = nullptr;
    document["stations"][0].erase("distanceKm");
    document["stations"][0].erase("pga");
    document["stations"][0].erase("pgv");
    EXPECT_EQ(CencIntensityReport::fromFeed(document), CencIntensityReport::fromFeed(kReport));
    document.erase("publishedAt");
    EXPECT_NO_THROW(CencIntensityReport::fromFeed(document));
}

TEST(CencIntensityReport, RefusesWrongTypesAndMissingKeys) {
    // For a required member, null reads as missing, just like a removed key; a value of another
    // type gets its own message. Inside a ring point there is no key to miss, so null there is
    // "not a number". Members left out of the comparison, such as town and pga, are still
    // type-checked.
    testing::expectRefused(
        kReport,
        {
            {"/publishedAt", "2023-11-14", "publishedAt is not an integer"},
            {"/eventId", std::nullopt, "eventId is missing"},
            {"/eventId", 4.2, "eventId is not an integer"},
            {"/description", nullptr, "description is missing"},
            {"/productId", "7", "productId is not a number"},
            {"/polygons", json::object(), "polygons is not a list"},
            {"/polygons/0", json::array(), "polygon is not an object"},
            {"/polygons/0/degree", 6.5, "degree is not an integer"},
            {"/polygons/0/threshold", std::nullopt, "threshold is missing"},
            {"/polygons/0/areaKm2", "big", "areaKm2 is not a number"},
            {"/polygons/0/ring", nullptr, "ring is missing"},
            {"/polygons/0/ring/1", json::array({103.5}), "ring point is not [longitude, latitude]"},
            {"/polygons/0/ring/1", json::object(), "ring point is not [longitude, latitude]"},
            {"/polygons/0/ring/1/0", "103.5", "ring longitude is not a number"},
            {"/polygons/0/ring/1/1", nullptr, "ring latitude is not a number"},
            {"/stations", std::nullopt, "stations is missing"},
            {"/stations/1", 3, "station is not an object"},
            {"/stations/1/station", 51, "station is not a text"},
            {"/stations/1/longitude", std::nullopt, "longitude is missing"},
            {"/stations/1/intensity", "3", "intensity is not a number"},
            {"/stations/1/town", std::nullopt, "town is missing"},
            {"/stations/1/distanceKm", "far", "distanceKm is not a number"},
            {"/stations/1/pga", false, "pga is not a number"},
            {"/stations/1/pgv", json::array(), "pgv is not a number"},
        },
        [](const json& document) { CencIntensityReport::fromFeed(document); });
}

TEST(CencIntensityReport, DegreesRoundAndClampStationIntensities) {
    // 7.6 rounds to 8 and beats the polygon's 6; 0.2 rounds to 0 and is lifted to 1, the lowest
    // degree.
    const CencIntensityReport report{.polygons = {{.degree = 6, .ring = {}}},
                                     .stations = {{u"a"_s, 100, 30, 7.6}, {u"b"_s, 100, 30, 0.2}}};
    EXPECT_EQ(report.maxDegree(), 8);
    EXPECT_EQ(report.degrees(), (QList<qint64>{8, 6, 1}));

    // Station values end up within 1 to 12 and NaN adds no degree. The limit has to apply before
    // any conversion to an integer, since converting 1e300 to qint64 is undefined in C++.
    const CencIntensityReport extremes{.stations = {{u"a"_s, 0, 0, 1e300},
                                                    {u"b"_s, 0, 0, -1e300},
                                                    {u"c"_s, 0, 0, 2.5},  // half away from zero
                                                    {u"d"_s, 0, 0, kNaN}}};
    EXPECT_EQ(extremes.maxDegree(), 12);
    EXPECT_EQ(extremes.degrees(), (QList<qint64>{12, 3, 1}));

    // 0 lies outside the 1 to 12 range, so it can stand for "no intensity at all".
    EXPECT_EQ(CencIntensityReport{}.maxDegree(), 0);
    EXPECT_TRUE(CencIntensityReport{}.degrees().isEmpty());
}

TEST(CencIntensityReport, BoundsNeedAPointAndSkipNaNCoordinates) {
    // A polygon without points gives no box, so callers must handle nullopt even when the report
    // is not empty.
    const CencIntensityReport emptyRings{.polygons = {{.degree = 5, .ring = {}}}};
    EXPECT_EQ(emptyRings.bounds(), std::nullopt);
    EXPECT_EQ(CencIntensityReport{}.bounds(), std::nullopt);

    // NaN is skipped per coordinate, not per point: the first ring point still gives latitude 31.0
    // and the second longitude 104.0.
    const CencIntensityReport withNaN{
        .polygons = {{.degree = 5, .ring = {{kNaN, 31.0}, {104.0, kNaN}}}},
        .stations = {{u"a"_s, 103.0, 30.0, 4.0}}};
    EXPECT_EQ(withNaN.bounds(), (CencGeoBounds{30.0, 103.0, 31.0, 104.0}));

    const CencIntensityReport onlyNaN{.stations = {{u"a"_s, kNaN, kNaN, 4.0}}};
    EXPECT_EQ(onlyNaN.bounds(), std::nullopt);
}

TEST(CencIntensityReport, EmptinessAndPointText) {
    EXPECT_TRUE(CencIntensityReport{}.isEmpty());
    // A description alone, or a polygon with nothing in it, is enough to make a report non-empty.
    EXPECT_FALSE(CencIntensityReport{.description = u"x"_s}.isEmpty());
    EXPECT_FALSE(CencIntensityReport{.polygons = {{}}}.isEmpty());
    // Longitude comes first, and whole numbers keep one decimal: 180 prints as 180.0.
    EXPECT_EQ((CencGeoPoint{104.0, 30.5}.toString()), u"(104.0, 30.5)");
    EXPECT_EQ((CencGeoPoint{-0.125, 180}.toString()), u"(-0.125, 180.0)");
}

}  // namespace
}  // namespace varnek
