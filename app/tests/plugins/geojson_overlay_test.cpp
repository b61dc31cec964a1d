/*
 * Checks how GeoJSON features turn into PluginOverlayData through fromGeoJson. One test puts a
 * table of geometries into a minimal feature and compares the shape and points that come out; the
 * other checks which property wins when several could fill the same field, and what is used when
 * they are missing. Both build their input with testing::pluginJson and hand the parsed JSON to
 * the reader.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <functional>

#include <nlohmann/json.hpp>

#include "plugins/plugin_json.h"
#include "plugins/protocol/plugin_overlay_data.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using Points = QList<PluginPoint>;

// Suits features written out whole as text; the geometry table builds its features in steps
// instead, so that each case states only its geometry.
PluginOverlayData featureOf(const char* json) {
    return PluginOverlayData::fromGeoJson(testing::pluginJson(json));
}

// GeoJSON puts longitude first and PluginPoint latitude first, so [1, 2] is expected as {2, 1},
// and a third number, the altitude, is dropped. Entries that are no position, such as [3] or "x",
// are skipped without losing their neighbours. Unreadable geometries, and a polygon with empty
// coordinates, end as a marker without points, while a multi-polygon without rings stays a
// polygon.
TEST(PluginGeoJson, GeometriesBecomeShapesLatitudeFirst) {
    const struct {
        const char* what;
        const char* geometry;
        PluginOverlayShape shape;
        Points points;
    } cases[] = {
        {"a point",
         R"({"type": "Point", "coordinates": [139.7, 35.6, 12]})",
         PluginOverlayShape::marker,
         {{35.6, 139.7}}},
        {"a line",
         R"({"type": "LineString", "coordinates": [[1, 2], [3], "x", ["5", 6]]})",
         PluginOverlayShape::polyline,
         {{2, 1}, {6, 5}}},
        {"a polygon's outer ring",
         R"({"type": "Polygon", "coordinates": [[[1, 2], [3, 4]], [[9, 9]]]})",
         PluginOverlayShape::polygon,
         {{2, 1}, {4, 3}}},
        {"a polygon of bare positions",
         R"({"type": "Polygon", "coordinates": [5, [1, 2]]})",
         PluginOverlayShape::polygon,
         {{2, 1}}},
        {"an empty polygon",
         R"({"type": "Polygon", "coordinates": []})",
         PluginOverlayShape::marker,
         {}},
        {"a multi-polygon's first outer ring",
         R"({"type": "MultiPolygon", "coordinates": [[[[1, 2], [3, 4]], [[0, 0]]], [[[7, 8]]]]})",
         PluginOverlayShape::polygon,
         {{2, 1}, {4, 3}}},
        {"a multi-polygon without rings",
         R"({"type": "MultiPolygon", "coordinates": [[1, 2]]})",
         PluginOverlayShape::polygon,
         {}},
        {"a geometry collection",
         R"({"type": "GeometryCollection", "geometries": []})",
         PluginOverlayShape::marker,
         {}},
        {"mistyped coordinates",
         R"({"type": "LineString", "coordinates": "1,2"})",
         PluginOverlayShape::marker,
         {}},
        {"no type", R"({"coordinates": [1, 2]})", PluginOverlayShape::marker, {}},
    };
    for (const auto& [what, geometry, shape, points] : cases) {
        // Names the case in a failure message, as all of them share the same two expectations.
        SCOPED_TRACE(what);
        nlohmann::ordered_json feature = testing::pluginJson(R"({"type": "Feature", "id": "f"})");
        feature["geometry"] = testing::pluginJson(geometry);
        const PluginOverlayData overlay = PluginOverlayData::fromGeoJson(feature);
        EXPECT_EQ(overlay.shape, shape);
        EXPECT_EQ(overlay.points, points);
    }
    // A geometry and properties of the wrong type must neither throw nor yield points.
    EXPECT_EQ(featureOf(R"({"geometry": 5, "properties": []})").points, Points());
}

// The input sets competing keys on purpose: the feature's own id beats the one in properties, and
// title beats label.
TEST(PluginGeoJson, PropertiesInTheirOwnOrder) {
    const PluginOverlayData overlay = featureOf(R"({"id": 5, "properties": {
        "id": "p", "title": "T", "label": "L", "stroke": "#00ff00", "fillColor": "red",
        "fill": "blue", "width": 4, "radius": "3", "tooltip": "tip", "description": "desc"}})");
    EXPECT_EQ(overlay.id, u"5");
    EXPECT_EQ(overlay.label, u"T");
    EXPECT_EQ(overlay.color, 0xFF00FF00u);
    // "blue" reads as 0xFF4488FF, so this value shows that fill won over the "red" of fillColor.
    EXPECT_EQ(overlay.fillColor, 0xFF4488FFu) << "fill before fillColor";
    EXPECT_EQ(overlay.strokeWidth, 4.0);
    EXPECT_EQ(overlay.radius, 3.0);
    EXPECT_EQ(overlay.tooltip, u"desc") << "description before tooltip";

    // Without an id on the feature itself, the one in properties is taken, and a number becomes
    // its text.
    EXPECT_EQ(featureOf(R"({"properties": {"id": 7}})").id, u"7");
    const PluginOverlayData bare = featureOf("{}");
    EXPECT_TRUE(bare.id.startsWith(u"geo_")) << bare.id.toStdString();
    EXPECT_EQ(bare.color, 0xFF4488FFu);
    EXPECT_EQ(bare.strokeWidth, 2.0);
    EXPECT_EQ(bare.radius, 8.0);
    EXPECT_EQ(bare.label, u"");
}

}  // namespace
}  // namespace varnek
