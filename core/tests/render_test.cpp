/*
 * Checks how a JSON scene and a JSON viewport become a list of drawing commands: what is drawn, in
 * which order, what is left out, and what comes back for refused input. The style, layer and scene
 * helpers assemble scene text, render sends it through the exported varnek_render_frame, and
 * summary condenses the answer to one short string per command. Because render also runs the C++
 * reader and frame on the same text, a test that uses it compares both paths as well. The last two
 * tests call the command writer and circle_path directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "direct_reading.h"
#include "json/parser.h"
#include "json/read_error.h"
#include "json/schema.h"
#include "map/render.h"
#include "map/render_command_json.h"
#include "map/scene_json.h"
#include "map/viewport_json.h"
#include "varnek_core.h"

namespace {

using namespace varnek_core;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using varnek_core::testing::take;

// Width, height, centre longitude, centre latitude and zoom, in the order the array form takes
// them. A point at (135, 35) is therefore drawn at the middle of the picture, x 400 and y 300.
constexpr const char* kJapan = "[800,600,135,35,5]";

// Returns the export's JSON answer after comparing it with the result of read_document, frame and
// write_document on the same texts. A mismatch does not stop the test, so the caller's own checks
// still run.
std::string render(const std::string& scene, const std::string& viewport) {
    varnek_core::testing::expect_direct_reading_agrees<varnek_core::map::scene::MapScene>(scene);
    varnek_core::testing::expect_direct_reading_agrees<varnek_core::map::render::Viewport>(
        viewport);
    const std::string answer =
        take(varnek_render_frame(scene.data(), scene.size(), viewport.data(), viewport.size()));
    // The export writes its commands as it makes them, byte for byte as the
    // command list is written.
    try {
        // Either read may throw. frame is then skipped, and the catch only asks that the export
        // refused the input too.
        const auto read_scene = json::read_document<map::scene::MapScene>(scene);
        const auto read_viewport = json::read_document<map::render::Viewport>(viewport);
        EXPECT_EQ(answer, json::write_document(map::render::frame(read_scene, read_viewport)));
    } catch (const json::ReadError&) {
        // Searching backwards from position 0 can match only there, so this tests the prefix and
        // leaves the message open.
        EXPECT_EQ(answer.rfind(R"({"error":)", 0), 0u) << answer;
    }
    return answer;
}

// Both colours are pasted in as raw JSON, so callers pass null or a string with its own quotes.
std::string style(const std::string& stroke, const std::string& fill) {
    return R"({"stroke":)" + stroke + R"(,"fill":)" + fill +
           R"(,"stroke_width":2,"fill_opacity":0.5,"point_radius":4})";
}

// features is a bare comma-separated list, while extra goes in just before the closing brace and
// so has to begin with a comma. Layers built here are indexed, which the test on empty geometries
// depends on.
std::string layer(const std::string& kind, const std::string& layer_style,
                  const std::string& features, const std::string& extra = "") {
    return R"({"id":"l","kind":")" + kind + R"(","style":)" + layer_style + R"(,"features":[)" +
           features + R"(],"indexed":true)" + extra + "}";
}

std::string scene(const std::vector<std::string>& layers) {
    std::string out = R"({"layers":[)";
    for (std::size_t i = 0; i < layers.size(); ++i) {
        out += (i ? "," : "") + layers[i];
    }
    return out + "]}";
}

// Each command after the clear as "cmd colour" (the circle's fill), with the
// number of points for fills and strokes.
std::vector<std::string> summary(const std::string& commands) {
    const json::Value list = json::parse(commands);
    std::vector<std::string> out;
    for (std::size_t i = 1; i < list.items.size(); ++i) {
        std::string cmd, colour, points;
        for (const json::Member& member : list.items[i].members) {
            if (member.key == "cmd")
                cmd = member.value.text;
            // A circle keeps its colour under fill. Checking cmd here works because cmd is written
            // as the first member and is already set when fill comes up.
            if (member.key == "color" || (member.key == "fill" && cmd == "circle")) {
                colour = member.value.kind == json::Kind::Null ? "null" : member.value.text;
            }
            if (member.key == "points" || member.key == "path") {
                points = " " + std::to_string(member.value.items.size());
            }
        }
        out.push_back(cmd + " " + colour + points);
    }
    return out;
}

// std::to_string writes six decimals. It would turn 152.9296875 into 152.929688, past the edge
// under test, so the culling test spells such coordinates out.
std::string point_at(double lon, double lat) {
    return R"({"type":"point","coordinates":[)" + std::to_string(lon) + "," + std::to_string(lat) +
           "]}";
}

TEST(RenderFrame, EmptySceneIsJustTheClear) {
    EXPECT_EQ(render(R"({"layers":[]})", kJapan), R"([{"cmd":"clear","color":"#2a364c"}])");
    // A viewport without size and with a negative zoom is still accepted and cleared.
    EXPECT_EQ(render(R"({"layers":[]})", "[0,0,0,0,-3]"), R"([{"cmd":"clear","color":"#2a364c"}])");
}

TEST(RenderFrame, PointGivesACircleWrittenInFull) {
    // Radius 4 and width 2 come from the style; the width is written even though stroke is null.
    EXPECT_EQ(
        render(scene({layer("station", style("null", R"("#ffffff")"), point_at(135, 35))}), kJapan),
        R"([{"cmd":"clear","color":"#2a364c"},{"cmd":"circle","center":{"x":400.0,"y":300.0},)"
        R"("radius":4.0,"fill":"#ffffff","stroke":null,"stroke_width":2.0}])");
    // Drawn even without fill and stroke.
    EXPECT_THAT(summary(render(scene({layer("station", style("null", "null"), point_at(135, 35))}),
                               kJapan)),
                ElementsAre("circle null"));
}

TEST(RenderFrame, ZoomLimitsAreInclusive) {
    const std::string limited = scene({layer("wave", style("null", R"("#111111")"),
                                             point_at(135, 35), R"(,"min_zoom":5,"max_zoom":8)")});
    // A null min_zoom and an absent max_zoom both mean no limit, so this scene draws at each zoom
    // tried.
    const std::string open = scene(
        {layer("wave", style("null", R"("#111111")"), point_at(135, 35), R"(,"min_zoom":null)")});
    for (const auto& [zoom, drawn] :
         {std::pair{4.99, false}, {5.0, true}, {6.5, true}, {8.0, true}, {8.01, false}}) {
        SCOPED_TRACE(zoom);
        const std::string viewport = "[800,600,135,35," + std::to_string(zoom) + "]";
        EXPECT_EQ(summary(render(limited, viewport)).size(), drawn ? 1u : 0u);
        EXPECT_EQ(summary(render(open, viewport)).size(), 1u);
    }
}

TEST(RenderFrame, LayersAreDrawnByKindKeepingSceneOrderWithinAKind) {
    const auto circle = [](const std::string& kind, const std::string& colour) {
        return layer(kind, style("null", "\"" + colour + "\""), point_at(135, 35));
    };
    // Ordering by kind has to be stable: #first stays ahead of #second although other kinds stand
    // around them in the scene.
    EXPECT_THAT(summary(render(scene({circle("label", "#label"), circle("boundary", "#first"),
                                      circle("background", "#back"), circle("boundary", "#second"),
                                      circle("epicenter", "#epi")}),
                               kJapan)),
                ElementsAre("circle #back", "circle #first", "circle #second", "circle #epi",
                            "circle #label"));
}

TEST(RenderFrame, LinesNeedAStrokeAndDropShortParts) {
    const std::string stroked = style(R"("#aaaaaa")", "null");
    EXPECT_THAT(summary(render(
                    scene({layer("fault", style("null", R"("#f")"),
                                 R"({"type":"line_string","coordinates":[[135,35],[136,36]]})")}),
                    kJapan)),
                IsEmpty());
    // A line_string of one point still gives a stroke. Short lines are dropped only as parts of a
    // multi_line_string, as in the next case.
    EXPECT_THAT(
        summary(render(scene({layer("fault", stroked, R"(["line_string",[[135,35]]])"),
                              layer("fault", stroked, R"(["line_string",[[135,35],[136,36]]])")}),
                       kJapan)),
        ElementsAre("stroke #aaaaaa 1", "stroke #aaaaaa 2"));
    // The one-point part and the empty part are dropped. The part 0.0001 degrees long stays, since
    // a line of two points is not thinned, and the last part loses its middle point, which lies on
    // the straight line between its ends.
    EXPECT_THAT(
        summary(render(
            scene({layer(
                "fault", stroked,
                R"(["multi_line_string",[[[135,35]],[],[[135,35],[135.0001,35]],[[136,36],[136.5,36.5],[137,37]]]])")}),
            kJapan)),
        ElementsAre("stroke #aaaaaa 2", "stroke #aaaaaa 2"));
}

TEST(RenderFrame, StrokesCarryWidthAndDash) {
    const std::string dashed =
        R"({"stroke":"#abc","stroke_width":3,"fill_opacity":1,"point_radius":1,"dash":[4,2]})";
    EXPECT_EQ(
        render(scene({layer("fault", dashed, R"(["line_string",[[135,35],[135,35]]])")}), kJapan),
        R"([{"cmd":"clear","color":"#2a364c"},{"cmd":"stroke","points":[{"x":400.0,"y":300.0},)"
        R"({"x":400.0,"y":300.0}],"color":"#abc","width":3.0,"dash":[4.0,2.0]}])");
}

TEST(RenderFrame, PolygonRingsAreFilledAndStrokedOneByOne) {
    // The hole is not cut out of the outer ring: it gets a fill and a stroke of its own, after
    // those of the outer ring. The counts 5 and 4 include the repeated closing points.
    const std::string with_hole =
        R"({"type":"polygon","coordinates":[[[130,30],[140,30],[140,40],[130,40],[130,30]],
                                           [[134,34],[136,34],[136,36],[134,34]]]})";
    EXPECT_THAT(
        summary(render(scene({layer("tsunami", style(R"("#s")", R"("#f")"), with_hole)}), kJapan)),
        ElementsAre("fill #f 5", "stroke #s 5", "fill #f 4", "stroke #s 4"));
    EXPECT_THAT(
        summary(render(scene({layer("tsunami", style("null", R"("#f")"), with_hole)}), kJapan)),
        ElementsAre("fill #f 5", "fill #f 4"));
    // A multi-polygon emits its polygons in order; a ring within the tolerance of
    // its first point gives nothing.
    const std::string multi =
        R"(["multi_polygon",[[[[135,35],[135.001,35],[135.001,35.001],[135,35]]],
                             [[[131,31],[133,31],[133,33],[131,31]]]]])";
    // The first ring is 0.001 degrees wide and starts and ends at the same point, so thinning
    // leaves nothing worth drawing. The four points belong to the second polygon.
    EXPECT_THAT(summary(render(scene({layer("tsunami", style(R"("#s")", "null"), multi)}), kJapan)),
                ElementsAre("stroke #s 4"));
}

TEST(RenderFrame, SimplificationToleranceShrinksWithZoom) {
    // The middle point lies 0.05 degrees off the straight line between the ends. That is dropped
    // at zoom 2 and kept at zoom 8.
    const std::string wiggle =
        scene({layer("contour", style(R"("#c")", "null"),
                     R"(["line_string",[[135,35],[135.5,35.05],[136,35]]])")});
    EXPECT_THAT(summary(render(wiggle, "[800,600,135,35,2]")), ElementsAre("stroke #c 2"));
    EXPECT_THAT(summary(render(wiggle, "[800,600,135,35,8]")), ElementsAre("stroke #c 3"));
}

TEST(RenderFrame, FeaturesBeyondTheMarginAreCulled) {
    // 800 pixels wide at zoom 5 over longitude 135, the view widened by 8 pixels
    // reaches longitude 152.9296875 exactly.
    const auto drawn = [](const std::string& point) {
        return summary(render(scene({layer("station", style("null", R"("#p")"), point)}), kJapan))
            .size();
    };
    // Half the width plus the margin is 408 pixels. At zoom 5 the world is 8192 pixels wide, so
    // this is 408 * 360 / 8192 = 17.9296875 degrees to either side of 135. A point exactly on that
    // edge is drawn, and one 0.0000125 degrees farther east is not.
    EXPECT_EQ(drawn(R"(["point",[152.9296875,35]])"), 1u);
    EXPECT_EQ(drawn(R"(["point",[152.9297,35]])"), 0u);
    EXPECT_EQ(drawn(R"(["point",[117.0703125,35]])"), 1u);
    EXPECT_EQ(drawn(R"(["point",[117.0703,35]])"), 0u);
    // A line reaching into the view from far outside is drawn.
    EXPECT_EQ(summary(render(scene({layer("fault", style(R"("#s")", "null"),
                                          R"(["line_string",[[10,50],[135,35]]])")}),
                             kJapan))
                  .size(),
              1u);
    // The far end of that line is not drawn as a point, so the line was kept for its reach into
    // the view.
    EXPECT_EQ(drawn(point_at(10, 50)), 0u);
}

TEST(RenderFrame, EmptyGeometriesAreNeverDrawn) {
    // Zoomed far out the view box spans the whole world, poles included, so even
    // the inverted box of an empty geometry touches it: only the grid index,
    // which enters such a box nowhere, keeps it out.
    const map::render::Viewport far_out{800, 600, 0, 0, -10};
    // Guards the premise: if the boxes did not meet, the empty features would drop out without the
    // index and the test would show nothing about it.
    ASSERT_TRUE(geo::GeoBounds::empty().meets(far_out.geo_bounds(map::render::kCullMargin)));
    const std::string features = R"(["line_string",[]],["polygon",[]],)" + point_at(0, 0);
    EXPECT_THAT(summary(render(scene({layer("boundary", style(R"("#s")", R"("#f")"), features)}),
                               "[800,600,0,0,-10]")),
                ElementsAre("circle #f"));
}

TEST(RenderFrame, OverlappingFeaturesRenderIdenticallyInFeatureOrder) {
    std::string features;
    for (int i = 0; i < 40; ++i) {
        // The west edges run from 135 down to 133.05 and each triangle is 3 degrees wide, so the
        // boxes all share longitudes 135 to 136.05.
        const double lon = 135.0 - 0.05 * i;  // later features nearer the west edge
        features += std::string(i ? "," : "") + R"({"type":"polygon","coordinates":[[[)" +
                    std::to_string(lon) + ",34],[" + std::to_string(lon + 3) + ",34],[" +
                    std::to_string(lon + 3) + ",37],[" + std::to_string(lon) + R"(,34]]]})";
    }
    const std::string overlapping = scene({layer("wave", style("null", R"("#w")"), features)});
    const std::string first = render(overlapping, kJapan);
    EXPECT_EQ(first, render(overlapping, kJapan));
    const json::Value commands = json::parse(first);
    // One clear and one fill per feature: a feature found more than once by the index must still
    // be drawn once.
    ASSERT_EQ(commands.items.size(), 41u);
    double previous_x = 1e9;
    for (std::size_t i = 1; i < commands.items.size(); ++i) {
        // Member 1 is the point list, and member 0 of its first point is x. This depends on the
        // order in which members are written.
        const double x = commands.items[i].members[1].value.items[0].members[0].value.number;
        EXPECT_LT(x, previous_x) << "command " << i;
        previous_x = x;
    }
}

TEST(RenderFrame, RefusedInputGivesTheErrorWithApostrophes) {
    EXPECT_EQ(render("", kJapan), R"({"error":"EOF while parsing a value at line 1 column 0"})");
    // The reader's double quotes around 800 arrive as apostrophes. Column 14 is the closing quote
    // of that value.
    EXPECT_EQ(render(R"({"layers":[]})",
                     R"({"width":"800","height":600,"center_lon":0,"center_lat":0,"zoom":1})"),
              R"({"error":"invalid type: string '800', expected f64 at line 1 column 14"})");
    // Both texts are bad here, and the scene's error is the one returned.
    EXPECT_EQ(render(R"({"layers":[{"id":"a","kind":"Label"}]})", "not json"),
              "{\"error\":\"unknown variant `Label`, expected one of `background`, `boundary`, "
              "`fault`, `tsunami`, `wave`, `contour`, `station`, `epicenter`, `label` at line 1 "
              "column 35\"}");
    EXPECT_EQ(
        render(R"({"layers":[]})", "[800,600,135,35]"),
        R"({"error":"invalid length 4, expected struct Viewport with 5 elements at line 1 column 16"})");
    // Null pointers with length 0 count as empty text and give the same message as the first case.
    EXPECT_EQ(take(varnek_render_frame(nullptr, 0, nullptr, 0)),
              R"({"error":"EOF while parsing a value at line 1 column 0"})");
}

TEST(RenderCommands, TextAndImageAreWrittenLikeTheOthers) {
    const std::vector<map::render::RenderCommand> commands{
        map::render::Text{{1, 2}, "東京", 12, "#fff"},
        map::render::Image{{0, 0, 16, 8}, "icon.png", 0.5},
    };
    // A position is written as an object with x and y, a rect as a bare array of four numbers, and
    // the UTF-8 text goes out unescaped.
    EXPECT_EQ(
        json::write_document(commands),
        R"([{"cmd":"text","position":{"x":1.0,"y":2.0},"text":"東京","size":12.0,"color":"#fff"},)"
        R"({"cmd":"image","rect":[0.0,0.0,16.0,8.0],"asset":"icon.png","opacity":0.5}])");
}

TEST(CirclePath, SixtyFivePointsAroundTheCentre) {
    const map::render::Viewport viewport{800, 600, 135, 60, 5};
    const auto outline = map::render::circle_path(viewport, 135, 60, 111320);
    ASSERT_EQ(outline.size(), 65u);
    // Compared exactly, unlike the points below: 64 steps and a repeat of the start close the
    // outline.
    EXPECT_EQ(outline.front(), outline.back());
    // East point: one degree of latitude over cos(60 degrees) of longitude.
    const auto east = viewport.project(135 + 1 / std::cos(60 * M_PI / 180), 60);
    // The radius 111320 is one degree of latitude. The cosine of 60 degrees is 0.5, so eastwards
    // it covers 2 degrees and ends at longitude 137.
    EXPECT_NEAR(outline[0].x, east.x, 1e-9);
    EXPECT_NEAR(outline[0].y, east.y, 1e-9);
    const auto north = viewport.project(135, 61);
    // Index 16 is a quarter of the 64 steps, so the outline runs from east to north.
    EXPECT_NEAR(outline[16].x, north.x, 1e-9);
    EXPECT_NEAR(outline[16].y, north.y, 1e-9);
    // At the pole the longitude step is capped at radius / 1 degree.
    const auto polar = map::render::circle_path(viewport, 0, 90, 2);
    // The cosine of 90 degrees is practically 0, and dividing by it would give a huge longitude.
    // With the cap, radius 2 gives 2 / 1 = 2 degrees.
    EXPECT_NEAR(polar[0].x, viewport.project(2, 90).x, 1e-9);
}

}  // namespace
