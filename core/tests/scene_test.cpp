/*
 * Checks how JSON text is read into a map scene, which error each malformed scene gives, and which
 * bounding box a feature geometry has. The helpers nest text from the inside out, a feature into a
 * layer and a layer into a scene, so a case can spoil one piece while the rest stays valid.
 * Refusals are checked through read_failure, whose message is searched for the expected wording
 * and for a closing position. The bounds test uses no JSON and builds its geometries directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

#include "direct_reading.h"
#include "map/scene.h"
#include "map/scene_json.h"
#include "read_failure.h"

namespace {

using namespace varnek_core;
using map::scene::FeatureGeometry;
using map::scene::LayerStyle;
using map::scene::MapScene;
using map::scene::SceneLayer;
using map::scene::SceneLayerKind;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using varnek_core::testing::read_failure;

// Holds just the three style members that must be present. Removing one of them gives a missing
// field error; the other four may be absent.
constexpr const char* kStyle = R"({"stroke_width":1,"fill_opacity":0.5,"point_radius":3})";

// A scene of one layer whose members are given as JSON text.
std::string scene_with_layer(const std::string& layer) {
    return R"({"layers":[)" + layer + "]}";
}

// style and features are pasted in as raw JSON, so a case can pass text of the wrong type, such as
// 5 for the style. The zoom limits are left out, which is allowed, unlike leaving out indexed.
std::string layer_with(const std::string& style, const std::string& features) {
    return R"({"id":"a","kind":"boundary","style":)" + style + R"(,"features":)" + features +
           R"(,"indexed":false})";
}

std::string scene_with_feature(const std::string& feature) {
    return scene_with_layer(layer_with(kStyle, "[" + feature + "]"));
}

TEST(SceneReader, ReadsLayersStylesAndGeometries) {
    // Mixes the accepted forms. The first layer is an object with its members out of order and an
    // unknown member, extra, which is skipped; its point gives coordinates before type. The second
    // layer and its style are arrays, where position decides the meaning: id, kind, style,
    // features, indexed, min_zoom, max_zoom.
    const MapScene scene = json::read_document<MapScene>(R"({"layers":[
        {"id":"coast","kind":"background","indexed":true,"min_zoom":null,"max_zoom":8,
         "style":{"stroke":null,"stroke_width":2,"fill":"#123456","fill_opacity":1,
                  "point_radius":5,"dash":[4,2],"text_size":12,"extra":[1]},
         "features":[{"coordinates":[135,35],"type":"point","properties":{"a":1}},
                     ["line_string",[[0,0],[1,1]]],
                     {"type":"multi_polygon","coordinates":[[[[0,0],[1,0],[1,1]]]]}]},
        ["s","label",[null,1,null,0.5,3,null,null],[],false,2.5,null]
    ]})");
    ASSERT_EQ(scene.layers.size(), 2u);
    const SceneLayer& coast = scene.layers[0];
    EXPECT_EQ(coast.id, "coast");
    EXPECT_EQ(coast.kind, SceneLayerKind::background);
    EXPECT_TRUE(coast.indexed);
    EXPECT_FALSE(coast.min_zoom.has_value());
    EXPECT_EQ(coast.max_zoom, 8.0);
    EXPECT_FALSE(coast.style.stroke.has_value());
    EXPECT_EQ(coast.style.fill, "#123456");
    EXPECT_EQ(coast.style.dash, (std::vector<double>{4, 2}));
    EXPECT_EQ(coast.style.text_size, 12.0);
    ASSERT_EQ(coast.features.size(), 3u);
    // The coordinates came before the type in the text, so they had to be held until the type said
    // which shape to read them as.
    EXPECT_EQ(std::get<FeatureGeometry::Point>(coast.features[0].shape).coordinates,
              (geo::LonLat{135, 35}));
    EXPECT_EQ(std::get<FeatureGeometry::LineString>(coast.features[1].shape).coordinates.size(),
              2u);
    EXPECT_TRUE(std::holds_alternative<FeatureGeometry::MultiPolygon>(coast.features[2].shape));

    const SceneLayer& labels = scene.layers[1];
    EXPECT_EQ(labels.kind, SceneLayerKind::label);
    // The sixth array element is min_zoom; the null after it leaves max_zoom unset.
    EXPECT_EQ(labels.min_zoom, 2.5);
    EXPECT_TRUE(labels.features.empty());
}

TEST(SceneReader, AbsentOptionalStyleMembersAreNoneNotTheDefaults) {
    // A style built in code starts with a white stroke, but one read from JSON without a stroke
    // has none. A reader that filled in a default-constructed style and left absent members alone
    // would draw white outlines nobody asked for.
    const LayerStyle defaults;
    EXPECT_EQ(defaults.stroke, "#ffffff");
    EXPECT_EQ(defaults.stroke_width, 1.5);
    EXPECT_FALSE(defaults.fill.has_value());
    EXPECT_EQ(defaults.fill_opacity, 0.35);
    EXPECT_EQ(defaults.point_radius, 4.0);

    const auto read = json::read_document<LayerStyle>(kStyle);
    EXPECT_FALSE(read.stroke.has_value());
    EXPECT_FALSE(read.dash.has_value());
    EXPECT_FALSE(read.text_size.has_value());
    EXPECT_EQ(read.stroke_width, 1.0);
}

TEST(SceneReader, KindsByNameOrAsASingleMemberObject) {
    // A kind may also be written as an object whose only member is the name, with null as its
    // value.
    for (const auto& [text, kind] : {std::pair{R"("wave")", SceneLayerKind::wave},
                                     {R"({"epicenter":null})", SceneLayerKind::epicenter},
                                     {R"("station")", SceneLayerKind::station}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(json::read_document<SceneLayerKind>(text), kind);
    }
    const std::string all_kinds =
        "expected one of `background`, `boundary`, `fault`, `tsunami`, `wave`, `contour`, "
        "`station`, `epicenter`, `label`";
    // Names are matched by exact case, and the message lists the accepted ones in full.
    EXPECT_THAT(read_failure<SceneLayerKind>(R"("Background")"),
                HasSubstr("unknown variant `Background`, " + all_kinds));
    EXPECT_THAT(read_failure<SceneLayerKind>(R"({"Label":null})"),
                HasSubstr("unknown variant `Label`"));
    // The object form needs exactly one member, and its value must be null: an empty object, two
    // members or a 1 are refused.
    for (const char* refused :
         {"3", "null", R"({})", R"({"label":null,"wave":null})", R"({"label":1})"}) {
        SCOPED_TRACE(refused);
        EXPECT_THAT(read_failure<SceneLayerKind>(refused),
                    MatchesRegex(".* at line 1 column [0-9]+"));
    }
}

TEST(SceneReader, RefusedScenesNameTheirExpectation) {
    struct Case {
        std::string scene;
        // Only a part of the message, so a case need not spell out the position or the wording
        // around it.
        std::string expected;
    };
    const std::string layer = layer_with(kStyle, "[]");
    // The cases also fix which error wins. Reading stops at the first fault in the text, so kind
    // Fault is reported before the style 5 behind it. For a feature the type is judged first:
    // coordinates of a bad shape followed by type Point give the unknown variant. In the array
    // form of a feature the tag is not counted, so an array holding only "point" has length 0, and
    // one with two more elements has length 2. With 127 brackets the complaint is still about the
    // layer; with 128 the nesting limit answers instead.
    const Case cases[] = {
        {"{}", "missing field `layers`"},
        {R"({"layers":[],"layers":[]})", "duplicate field `layers`"},
        {"5", "invalid type: integer `5`, expected struct MapScene"},
        {"[]", "invalid length 0, expected struct MapScene with 1 element"},
        {"[[],1]", "expected fewer elements in array"},
        {R"({"layers":{}})", "invalid type: map, expected a sequence"},
        {scene_with_layer("5"), "expected struct SceneLayer"},
        {scene_with_layer(R"({"id":"a"})"), "missing field `kind`"},
        {scene_with_layer(std::string(R"({"id":"a","style":)") + kStyle + R"(,"features":[]})"),
         "missing field `kind`"},
        {scene_with_layer(R"({"id":"a","kind":"fault","style":{},"features":[]})"),
         "missing field `stroke_width`"},
        {scene_with_layer(std::string(R"({"id":"a","kind":"fault","style":)") + kStyle +
                          R"(,"features":[]})"),
         "missing field `indexed`"},
        {scene_with_layer(R"(["a","fault"])"),
         "invalid length 2, expected struct SceneLayer with 7 elements"},
        {scene_with_layer(layer_with("5", "[]")), "expected struct LayerStyle"},
        {scene_with_layer(layer_with(R"({"stroke_width":1,"point_radius":3})", "[]")),
         "missing field `fill_opacity`"},
        {scene_with_layer(layer_with(R"({"stroke_width":1,"fill_opacity":1})", "[]")),
         "missing field `point_radius`"},
        {scene_with_layer(layer_with("[null,1,null]", "[]")),
         "invalid length 3, expected struct LayerStyle with 7 elements"},
        {scene_with_layer(
             layer_with(R"({"stroke_width":1,"fill_opacity":1,"point_radius":1,"dash":4})", "[]")),
         "invalid type: integer `4`, expected a sequence"},
        {scene_with_layer(layer_with(kStyle, "{}")), "invalid type: map, expected a sequence"},
        {scene_with_layer(R"({"id":"a","kind":"Fault","style":5})"), "unknown variant `Fault`"},
        {scene_with_feature("5"),
         "invalid type: integer `5`, expected internally tagged enum FeatureGeometry"},
        {scene_with_feature(R"({"coordinates":[1,2]})"), "missing field `type`"},
        {scene_with_feature(R"({"type":"point"})"), "missing field `coordinates`"},
        {scene_with_feature(R"({"type":"point","coordinates":[1,2],"coordinates":[1,2]})"),
         "duplicate field `coordinates`"},
        {scene_with_feature(R"({"type":true,"coordinates":[1,2]})"),
         "invalid type: boolean `true`, expected variant identifier"},
        {scene_with_feature(R"({"coordinates":{"bad":"shape"},"type":"Point"})"),
         "unknown variant `Point`, expected one of `point`, `line_string`, `multi_line_string`, "
         "`polygon`, `multi_polygon`"},
        {scene_with_feature(R"({"type":"polygon","coordinates":[5]})"),
         "invalid type: integer `5`, expected a sequence"},
        {scene_with_feature(R"({"type":"point","coordinates":"135,35"})"),
         "invalid type: string \"135,35\", expected an array of length 2"},
        {scene_with_feature(R"({"type":"point","coordinates":[135]})"),
         "invalid length 1, expected an array of length 2"},
        {scene_with_feature(R"({"type":"line_string","coordinates":[[135,35,10]]})"),
         "invalid length 3, expected 2 elements in sequence"},
        {scene_with_feature(R"(["point"])"),
         "invalid length 0, expected struct variant FeatureGeometry::Point with 1 element"},
        {scene_with_feature(R"(["multi_line_string"])"),
         "struct variant FeatureGeometry::MultiLineString with 1 element"},
        {scene_with_feature(R"(["multi_polygon"])"),
         "struct variant FeatureGeometry::MultiPolygon with 1 element"},
        {scene_with_feature(R"(["point",[1,2],3])"),
         "invalid length 2, expected 1 element in sequence"},
        {scene_with_feature("[]"), "missing field `type`"},
        {scene_with_layer(layer) + " {}", "trailing characters"},
        {std::string(127, '[') + std::string(127, ']'),
         "expected struct SceneLayer with 7 elements"},
        {std::string(128, '[') + std::string(128, ']'), "recursion limit exceeded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Refused texts go through this comparison too, so the direct reader is exercised on bad
        // input and not only on scenes that render.
        varnek_core::testing::expect_direct_reading_agrees<MapScene>(c.scene);
        const std::string message = read_failure<MapScene>(c.scene);
        EXPECT_THAT(message, HasSubstr(c.expected));
        // MatchesRegex has to match the whole message, so the position must stand at its very end.
        EXPECT_THAT(message, MatchesRegex(".* at line [0-9]+ column [0-9]+"));
    }
}

TEST(FeatureBounds, CoverEveryPositionFromTheInvertedWorldBox) {
    // A NaN compares false with everything, so a NaN longitude moves neither the west nor the east
    // edge: the box keeps 180 and -180 there, while latitude 20 is taken in as usual.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        FeatureGeometry geometry;
        // West, south, east, north. The box starts inverted at 180, 90, -180, -90, and each
        // position lowers the first two or raises the last two.
        geo::GeoBounds bounds;
    };
    // An empty line leaves the inverted box as it was. The point (200, 95) raises east and north
    // to 200 and 95, but west and south stay at 180 and 90, since 200 and 95 are not smaller. In
    // the polygon the second ring counts as much as the first: it supplies south -5 and east 21.
    // The empty part of the multi-line adds nothing.
    const Case cases[] = {
        {{FeatureGeometry::LineString{}}, {180, 90, -180, -90}},
        {{FeatureGeometry::Point{{200, 95}}}, {180, 90, 200, 95}},
        {{FeatureGeometry::Point{{10, 20}}}, {10, 20, 10, 20}},
        {{FeatureGeometry::Point{{nan, 20}}}, {180, 20, -180, 20}},
        {{FeatureGeometry::Polygon{{{{0, 0}, {10, 0}, {10, 10}}, {{20, -5}, {21, -5}, {20, -4}}}}},
         {0, -5, 21, 10}},
        {{FeatureGeometry::MultiLineString{{{{1, 1}}, {}, {{-3, 4}}}}}, {-3, 1, 1, 4}},
        {{FeatureGeometry::MultiPolygon{{{{{5, 5}}}, {{{6, 7}, {8, 9}}}}}}, {5, 5, 8, 9}},
    };
    for (const Case& c : cases) {
        // The index tells which of the five shapes failed, as the geometry itself is not printed
        // in the trace.
        SCOPED_TRACE(c.geometry.shape.index());
        EXPECT_EQ(c.geometry.bounds(), c.bounds);
    }
}

}  // namespace
