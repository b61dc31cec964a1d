/*
 * Checks how GeoJSON text becomes named regions and how a point is matched against them.
 * RegionDb::load reads a feature collection into a numbered set, leaves out features it cannot
 * use, and reports a region count or an error. lookup then returns the region holding the point,
 * or null. The helpers build nested JSON pieces, and coords_to_rings is also tested by itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geocode/geometry_reader.h"
#include "geocode/region_db.h"
#include "geocode/region_feature.h"
#include "json/parser.h"

namespace geocode = varnek_core::geocode;
namespace json = varnek_core::json;
using ::testing::Optional;
using ::testing::StartsWith;

namespace {

// name goes into the text without escaping, so it must not hold quotes or backslashes; geometry
// must already be JSON.
std::string feature(const std::string& name, const std::string& geometry) {
    return R"({"type":"Feature","properties":{"name":")" + name + R"("},"geometry":)" + geometry +
           "}";
}

std::string collection(const std::string& features) {
    return R"({"type":"FeatureCollection","features":[)" + features + "]}";
}

std::string polygon(const std::string& rings) {
    return R"({"type":"Polygon","coordinates":)" + rings + "}";
}

const char* const kSquare = "[[[0,0],[10,0],[10,10],[0,10],[0,0]]]";

// Keeps a missing region apart from a region whose name is empty, which the load test relies on.
std::string name_of(const geocode::RegionFeature* region) {
    return region == nullptr ? "(none)" : region->name;
}

}  // namespace

TEST(RegionDbLoad, KeepsOnlyNamedPolygonFeatures) {
    // Usable features lie side by side, 20 degrees apart, so each can be found.
    const std::string features =
        feature("square", polygon(kSquare)) + "," +
        feature("point", R"({"type":"Point","coordinates":[1,1]})") + "," +
        feature("line", R"({"type":"LineString","coordinates":[[0,0],[1,1]]})") + "," +
        feature("lower case", R"({"type":"polygon","coordinates":[[[0,0],[1,0],[1,1]]]})") + "," +
        feature("no type", R"({"coordinates":[[[0,0],[1,0],[1,1]]]})") + "," +
        feature("null geometry", "null") + "," +
        feature("no usable ring", polygon(R"([[],[["a",1]],5])")) + "," +
        feature("multi not array", R"({"type":"MultiPolygon","coordinates":{}})") + "," +
        R"({"type":"Feature","geometry":)" + polygon(kSquare) + "}," +  // no properties
        R"({"properties":null,"geometry":)" + polygon(kSquare) + "}," +
        R"({"properties":{"name":null},"geometry":)" + polygon(kSquare) + "}," + "5,null,[]," +
        feature("altitude", polygon("[[[20,0,100],[30,0,100],[30,10,100],[20,10,100]]]")) + "," +
        feature("multi", R"({"type":"MultiPolygon","coordinates":[[],5,)"
                         R"([[[40,0],[50,0],["x",5],[50,10],[40,10]]]]})") +
        "," + feature("", polygon("[[[60,0],[70,0],[70,10],[60,10]]]"));
    geocode::RegionDb db;
    const geocode::RegionLoad loaded = db.load(4, collection(features));
    EXPECT_EQ(loaded.error, std::nullopt);
    // The four are square, altitude, multi and the one with the empty name. altitude loses its
    // third coordinate, and multi loses its unusable polygons and the vertex ["x",5] but keeps the
    // rest.
    EXPECT_EQ(loaded.region_count, 4u);
    EXPECT_EQ(name_of(db.lookup(4, 5, 5)), "square");
    EXPECT_EQ(name_of(db.lookup(4, 25, 5)), "altitude");
    EXPECT_EQ(name_of(db.lookup(4, 45, 5)), "multi");
    EXPECT_EQ(name_of(db.lookup(4, 65, 5)), "");
}

TEST(RegionDbLoad, ReportsWhyATextIsRefused) {
    geocode::RegionDb db;
    EXPECT_THAT(db.load(1, R"({"type":"FeatureCollection"})").error,
                Optional(std::string("GeoJSON 缺少 features")));
    EXPECT_THAT(db.load(1, "[]").error, Optional(std::string("GeoJSON 缺少 features")));
    EXPECT_THAT(db.load(1, "{").error, Optional(StartsWith("EOF while parsing")));
    // The text itself is acceptable here; 5 is outside the set numbers 0 to 4.
    EXPECT_TRUE(db.load(5, collection("")).error.has_value());
    // Set 1 still loads normally after its refused texts.
    EXPECT_EQ(db.load(1, collection(feature("a", polygon(kSquare)))).region_count, 1u);
}

TEST(RegionGeometry, ReadsRingsLeniently) {
    // The first ring keeps [0,0], [3,4,5] as (3, 4), and [-1.5,2e1]; vertices that do not start
    // with two numbers are dropped. Of the other entries just [[7,8]] has a usable vertex, and one
    // is enough to keep a ring.
    const json::Value coordinates =
        json::parse(R"([[[0,0],["x",1],[2],[3,4,5],[-1.5,2e1],null],[],5,[[7,8]],[["a"]]])");
    const std::vector<geocode::Ring> rings = geocode::coords_to_rings(&coordinates);
    ASSERT_EQ(rings.size(), 2u);
    ASSERT_EQ(rings[0].size(), 3u);
    EXPECT_DOUBLE_EQ(rings[0][1].x, 3);
    EXPECT_DOUBLE_EQ(rings[0][2].x, -1.5);
    EXPECT_DOUBLE_EQ(rings[0][2].y, 20);
    EXPECT_EQ(rings[1].size(), 1u);
    EXPECT_TRUE(geocode::coords_to_rings(nullptr).empty());
}

TEST(RegionGeometry, BoxGrowsFromTheInvertedWorldBox) {
    geocode::RegionDb db;
    // The polygon starts at 181 but its box at 180, so a point in the box is not yet a point in
    // the region.
    db.load(4, collection(feature("east of 180", polygon("[[[181,0],[182,0],[182,1],[181,1]]]"))));
    const geocode::RegionFeature* region = db.lookup(4, 181.5, 0.5);
    ASSERT_NE(region, nullptr);
    EXPECT_DOUBLE_EQ(region->minimum.x, 180);  // never above the inverted box's start
    EXPECT_DOUBLE_EQ(region->maximum.x, 182);
    // Longitudes are not wrapped.
    EXPECT_EQ(db.lookup(4, -178.5, 0.5), nullptr);
}

TEST(RegionContainment, FollowsTheCrossingRuleWithHoles) {
    // Region "a": a square with a hole, plus a second polygon lying inside that hole.
    // Region "b": a triangle whose bounding box edges are tested by the rule itself.
    // Region "c": rings of one and two points, which contain nothing.
    const std::string features =
        feature("a", R"({"type":"MultiPolygon","coordinates":[)"
                     R"([[[0,0],[10,0],[10,10],[0,10]],[[2,2],[8,2],[8,8],[2,8]]],)"
                     R"([[[4,4],[6,4],[6,6],[4,6]]]]})") +
        "," + feature("b", polygon("[[[20,0],[30,0],[20,10],[20,0]]]")) + "," +
        feature("c", polygon("[[[40,0]],[[40,0],[50,5]]]"));
    geocode::RegionDb db;
    // Region c is counted although it holds no point.
    ASSERT_EQ(db.load(4, collection(features)).region_count, 3u);
    // The slanted side of b is x + y = 30, so (25, 4.9) is inside and (25, 5.1) outside, though
    // both are in its box. At (3, 3) the hole takes away what the outer ring gives, and at (5, 5)
    // the inner polygon gives it back. (45, 2.5) lies on c's two-point ring, whose edge runs there
    // and back, so its crossings cancel out.
    const struct {
        double x, y;
        const char* expected;
    } cases[] = {
        {1, 1, "a"},         {3, 3, "(none)"},  // in the hole
        {5, 5, "a"},                            // in the hole, but inside the second polygon
        {20, 5, "b"},                           // on the box edge, inside by the rule
        {30, 10, "(none)"},                     // box corner, outside the triangle
        {25, 4.9, "b"},      {25, 5.1, "(none)"}, {40, 0, "(none)"},
        {45, 2.5, "(none)"}, {-1, 5, "(none)"},   {5, 10.5, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(name_of(db.lookup(4, c.x, c.y)), c.expected);
    }
    // NaN fails every ordered comparison, so such a point belongs to no region.
    EXPECT_EQ(db.lookup(4, std::nan(""), 5), nullptr);
    EXPECT_EQ(db.lookup(3, 1, 1), nullptr);  // other sets are untouched
}
