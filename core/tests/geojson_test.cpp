/*
 * Checks how GeoJSON text becomes features, which bounds a geometry gets and what the error
 * messages say. The failure tests go through expect_failure, which reads a text as a chosen type
 * and compares the message. Records and geometries can be written as objects or as positional
 * arrays, so both forms are covered. Reading a type directly reports every mismatch shown here,
 * while parse_feature_collection first looks at the text's type and may answer with an empty list
 * instead of an error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "geojson/feature.h"
#include "geojson/feature_json.h"
#include "read_failure.h"

namespace {

using namespace varnek_core;
using geojson::Feature;
using geojson::FeatureCollection;
using geojson::Geometry;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using varnek_core::testing::read_failure;

// MatchesRegex must match the whole message, so the position has to be its very end.
constexpr const char* kAtPosition = ".* at line [0-9]+ column [0-9]+";

// T selects the reader under test. The expected text is matched as a substring, so a case may give
// only the part that matters, but the position suffix is required every time.
template <class T>
void expect_failure(const std::string& text, const std::string& expected) {
    SCOPED_TRACE(text);
    const std::string message = read_failure<T>(text);
    EXPECT_THAT(message, HasSubstr(expected));
    EXPECT_THAT(message, MatchesRegex(kAtPosition));
}

TEST(GeoJsonReader, RecordShapesNameTheirExpectations) {
    expect_failure<FeatureCollection>(
        "5", "invalid type: integer `5`, expected struct FeatureCollection");
    // An array is accepted in place of the object, with one element per field, so a wrong count is
    // a length error rather than a type error.
    expect_failure<FeatureCollection>(
        "[]", "invalid length 0, expected struct FeatureCollection with 1 element");
    expect_failure<FeatureCollection>("[[],1]",
                                      "invalid length 2, expected fewer elements in array");
    expect_failure<FeatureCollection>(R"({"type":"FeatureCollection"})",
                                      "missing field `features`");
    expect_failure<FeatureCollection>(R"({"features":[],"features":[]})",
                                      "duplicate field `features`");
    expect_failure<Feature>("true", "expected struct Feature");
    expect_failure<Feature>("[null]", "invalid length 1, expected struct Feature with 2 elements");
    expect_failure<Feature>("[null,null,1]", "invalid length 3, expected fewer elements in array");
}

TEST(GeoJsonReader, GeometryShapesNameTheirExpectations) {
    struct Case {
        const char* geometry;
        const char* expected;
    };
    // In the array form the tag comes first and is not counted: ["Point"] has length 0 and
    // ["Point",[1,2],3] has length 2. An empty array lacks the tag itself and so reports a missing
    // `type`. Type names are case-sensitive, numbers in strings are not converted, and a position
    // with a third value such as an altitude is refused.
    const Case cases[] = {
        {R"("Point")", "invalid type: string \"Point\", expected internally tagged enum Geometry"},
        {R"({"type":5,"coordinates":[1,2]})",
         "invalid type: integer `5`, expected variant identifier"},
        {R"({"coordinates":[1,2]})", "missing field `type`"},
        {R"({"type":"Point"})", "missing field `coordinates`"},
        {R"({"type":"Point","type":"Point","coordinates":[1,2]})", "duplicate field `type`"},
        {R"({"type":"point","coordinates":[1,2]})",
         "unknown variant `point`, expected one of `Point`, `LineString`, `Polygon`, "
         "`MultiPolygon`, `MultiLineString`, `MultiPoint`"},
        {R"({"type":"GeometryCollection","geometries":[]})",
         "unknown variant `GeometryCollection`"},
        {R"({"type":"LineString","coordinates":5})",
         "invalid type: integer `5`, expected a sequence"},
        {R"({"type":"MultiPolygon","coordinates":[[5]]})", "expected a sequence"},
        {R"({"type":"Point","coordinates":{}})",
         "invalid type: map, expected tuple struct Position"},
        {R"({"type":"Point","coordinates":["135","35"]})",
         "invalid type: string \"135\", expected f64"},
        {R"({"type":"Point","coordinates":[135]})",
         "invalid length 1, expected tuple struct Position with 2 elements"},
        {R"({"type":"Point","coordinates":[135,35,10]})",
         "invalid length 3, expected 2 elements in sequence"},
        {R"(["Point"])",
         "invalid length 0, expected struct variant Geometry::Point with 1 element"},
        {R"(["MultiLineString"])", "struct variant Geometry::MultiLineString with 1 element"},
        {R"(["Point",[1,2],3])", "invalid length 2, expected 1 element in sequence"},
        {R"([])", "missing field `type`"},
    };
    for (const Case& c : cases) {
        expect_failure<Geometry>(c.geometry, c.expected);
    }
}

TEST(GeoJsonReader, ReadsEveryGeometryTypeInBothForms) {
    // Here the coordinates precede the type that decides their shape, so the reader must not
    // depend on member order. The unknown member `id` is ignored.
    const auto point =
        json::read_document<Geometry>(R"({"coordinates":[135,35],"type":"Point","id":1})");
    ASSERT_TRUE(std::holds_alternative<Geometry::Point>(point.shape));
    EXPECT_EQ(std::get<Geometry::Point>(point.shape).coordinates.x, 135.0);
    EXPECT_EQ(std::get<Geometry::Point>(point.shape).coordinates.y, 35.0);

    // An open ring is kept as written: three positions in, three out, with no closing point added
    // and no error.
    const auto ring = json::read_document<Geometry>(R"(["Polygon",[[[0,0],[1,0],[1,1]]]])");
    ASSERT_TRUE(std::holds_alternative<Geometry::Polygon>(ring.shape));
    EXPECT_EQ(std::get<Geometry::Polygon>(ring.shape).coordinates.at(0).size(), 3u);  // not closed

    // Point is left out because its coordinates need exactly two numbers. With no positions to
    // include, the bounds stay the inverted world box, which callers must expect for empty
    // geometries.
    for (const char* type : {"LineString", "MultiPoint", "MultiLineString", "MultiPolygon"}) {
        SCOPED_TRACE(type);
        const auto empty = json::read_document<Geometry>(std::string(R"({"type":")") + type +
                                                         R"(","coordinates":[]})");
        EXPECT_EQ(geojson::geometry_bounds(empty), (geo::GeoBounds{180, 90, -180, -90}));
    }
}

TEST(GeoJsonBounds, CoverEveryPositionAndOnlyWiden) {
    const auto polygon = json::read_document<Geometry>(
        R"({"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,0]],[[2,2],[200,-95],[3,3]]]})");
    // The second ring counts as well: its position (200, -95) sets max_lon and min_lat. Values
    // outside the usual degree ranges are not clamped.
    EXPECT_EQ(geojson::geometry_bounds(polygon), (geo::GeoBounds{0, -95, 200, 10}));
    const auto point = json::read_document<Geometry>(R"({"type":"Point","coordinates":[200,95]})");
    // Bounds grow from the inverted box 180, 90, -180, -90, so a point beyond 180 or 90 cannot
    // raise the minimum: min(180, 200) stays 180 and min(90, 95) stays 90.
    EXPECT_EQ(geojson::geometry_bounds(point), (geo::GeoBounds{180, 90, 200, 95}));
}

TEST(ParseFeatureCollection, ChoosesTheReadingByType) {
    const auto features = geojson::parse_feature_collection(R"({
        "type": "FeatureCollection",
        "features": [
            {"type": "Feature", "properties": {"name": "A"}, "geometry": {"type": "Point", "coordinates": [135, 35]}},
            {"type": "Feature", "properties": null, "geometry": null},
            {"type": "Feature", "properties": [1]}
        ]})");
    // A fatal assertion, since the lines below index the list.
    ASSERT_EQ(features.size(), 3u);
    ASSERT_TRUE(features[0].properties.has_value());
    EXPECT_EQ(features[0].properties->members.at(0).value.text, "A");
    EXPECT_TRUE(features[0].geometry.has_value());
    // A null member and an absent one both read as no value; unlike `features`, neither is an
    // error.
    EXPECT_FALSE(features[1].properties.has_value());
    EXPECT_FALSE(features[1].geometry.has_value());
    // Properties need not be an object; any array is kept with its own kind.
    EXPECT_EQ(features[2].properties->kind, json::Kind::Array);
    EXPECT_FALSE(features[2].geometry.has_value());

    // A lone Feature is returned as a list of one, so callers handle a single shape.
    const auto single = geojson::parse_feature_collection(
        R"({"type":"Feature","geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}})");
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Geometry::LineString>(single[0].geometry->shape));

    // Untyped or otherwise typed texts are tried as collections, silently.
    EXPECT_EQ(geojson::parse_feature_collection(R"({"features":[{"geometry":null}]})").size(), 1u);
    // The failed attempt to read this as a collection is swallowed, so an empty result does not
    // prove that the text was a valid, empty collection.
    EXPECT_THAT(geojson::parse_feature_collection(R"({"name":"no features"})"), IsEmpty());
    EXPECT_THAT(geojson::parse_feature_collection(R"({"type":"Topology","features":5})"),
                IsEmpty());
    EXPECT_THAT(geojson::parse_feature_collection("[1,2]"), IsEmpty());
}

TEST(ParseFeatureCollection, TypedTextsThatCannotBeReadAreErrors) {
    // Only ReadError is turned into text; another exception type would escape and fail the test.
    // The fallback string matches none of the expectations, so a text that reads without error
    // fails too.
    const auto failure = [](const char* text) -> std::string {
        try {
            geojson::parse_feature_collection(text);
        } catch (const json::ReadError& error) {
            return error.what();
        }
        return "(no error)";
    };
    // The same missing field without a type gave an empty list above. Naming a known type is what
    // turns it into an error.
    EXPECT_THAT(failure(R"({"type":"FeatureCollection"})"), HasSubstr("missing field `features`"));
    EXPECT_THAT(failure(R"({"type":"Feature","geometry":{"type":"Circle","coordinates":[]}})"),
                HasSubstr("unknown variant `Circle`"));
    EXPECT_EQ(failure("{\"type\":\n  \"Feature\""),
              "EOF while parsing an object at line 2 column 11");
}

}  // namespace
