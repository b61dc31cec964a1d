/*
 * Turns loosely written plugin JSON into overlays, either from the plugins' own object form or
 * from a GeoJSON feature. Both readers start from a default overlay and overwrite what the JSON
 * supplies, so a number that does not read leaves the default standing. They differ in coordinate
 * order: the plain form takes its points from parsePoints, latitude first, while the GeoJSON form
 * uses the position helpers here, which swap each longitude-first pair. Geometry that does not
 * read costs points and raises no error.
 */
#include "plugins/protocol/plugin_overlay_data.h"

#include <nlohmann/json.hpp>

#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

namespace {

// The match is exact and case-sensitive: "line" gives a polyline, while "Line", an unknown word or
// an empty text falls through to a marker.
PluginOverlayShape shapeOfWord(const QString& word) {
    if (word == u"circle") {
        return PluginOverlayShape::circle;
    }
    if (word == u"polyline" || word == u"line") {
        return PluginOverlayShape::polyline;
    }
    if (word == u"polygon" || word == u"area") {
        return PluginOverlayShape::polygon;
    }
    if (word == u"text" || word == u"label") {
        return PluginOverlayShape::text;
    }
    return PluginOverlayShape::marker;
}

// A GeoJSON position, longitude first; further members (the altitude) are ignored.
std::optional<PluginPoint> geoJsonPosition(const PluginJson& position) {
    // Size is tested before indexing, because reading past the end of a const JSON array is
    // undefined.
    if (!position.is_array() || position.size() < 2) {
        return std::nullopt;
    }
    const std::optional<double> lon = plugin_protocol::asDouble(position[0]);
    const std::optional<double> lat = plugin_protocol::asDouble(position[1]);
    if (!lat || !lon) {
        return std::nullopt;
    }
    // The swap happens here: [139.7, 35.6] becomes lat 35.6, lon 139.7.
    return PluginPoint{*lat, *lon};
}

// The positions that read; the others are skipped.
QList<PluginPoint> geoJsonPositions(const PluginJson& positions) {
    QList<PluginPoint> points;
    for (const PluginJson& position : positions) {
        if (const std::optional<PluginPoint> point = geoJsonPosition(position)) {
            points.append(*point);
        }
    }
    return points;
}

// The shape and points of a GeoJSON geometry: only the outer ring of a polygon, and of a
// multi-polygon only its first polygon's.
void readGeometry(const PluginJson& geometry, PluginOverlayData& overlay) {
    const QString type = plugin_protocol::asString(plugin_protocol::member(geometry, "type"));
    const PluginJson& coordinates = plugin_protocol::member(geometry, "coordinates");
    if (!coordinates.is_array()) {
        // A feature without geometry also ends here, since member() gives null for it; the overlay
        // stays a marker without points.
        return;
    }
    if (type == u"Point") {
        // The shape is not set, as a new overlay is a marker already.
        if (const std::optional<PluginPoint> point = geoJsonPosition(coordinates)) {
            overlay.points = {*point};
        }
    } else if (type == u"LineString") {
        overlay.shape = PluginOverlayShape::polyline;
        overlay.points = geoJsonPositions(coordinates);
    } else if (type == u"Polygon" && !coordinates.empty()) {
        overlay.shape = PluginOverlayShape::polygon;
        overlay.points = geoJsonPositions(coordinates[0].is_array() ? coordinates[0] : coordinates);
    } else if (type == u"MultiPolygon" && !coordinates.empty()) {
        overlay.shape = PluginOverlayShape::polygon;
        const PluginJson& polygon = coordinates[0];
        // A multi-polygon nests one level deeper: coordinates[0] is the first polygon and
        // coordinates[0][0] its outer ring. The shape is a polygon even when that ring does not
        // read and the points stay empty.
        if (polygon.is_array() && !polygon.empty() && polygon[0].is_array()) {
            overlay.points = geoJsonPositions(polygon[0]);
        }
    }
}

}  // namespace

PluginOverlayData PluginOverlayData::fromJson(const nlohmann::ordered_json& json) {
    namespace fields = plugin_item_fields;
    PluginOverlayData overlay;
    overlay.id = fields::idOf(json, "ov_");
    overlay.shape = shapeOfWord(fields::text(json, {"shape", "type"}));
    overlay.points =
        plugin_protocol::parsePoints(plugin_protocol::firstMember(json, {"points", "coordinates"}));
    overlay.label = fields::text(json, {"label", "title"});
    overlay.color = fields::colour(json, {"color"}).value_or(kDefaultColor);
    // Stays optional, unlike the outline colour above, because an absent fill has a meaning of its
    // own.
    overlay.fillColor = fields::colour(json, {"fillColor", "fill"});
    // Falling back to the field's own value keeps the default widths and radii in the struct
    // alone.
    overlay.strokeWidth =
        fields::real(json, {"strokeWidth", "width"}).value_or(overlay.strokeWidth);
    overlay.radius = fields::real(json, {"radius"}).value_or(overlay.radius);
    overlay.tooltip = fields::text(json, {"tooltip", "description"});
    return overlay;
}

PluginOverlayData PluginOverlayData::fromGeoJson(const nlohmann::ordered_json& feature) {
    namespace fields = plugin_item_fields;
    const PluginJson& properties = plugin_protocol::member(feature, "properties");
    PluginOverlayData overlay;
    readGeometry(plugin_protocol::member(feature, "geometry"), overlay);
    const PluginJson& featureId = plugin_protocol::member(feature, "id");
    // The feature's own "id" wins; the properties are consulted only when it is absent or null.
    overlay.id = featureId.is_null() ? fields::idOf(properties, "geo_")
                                     : plugin_protocol::asString(featureId);
    overlay.label = fields::text(properties, {"name", "title", "label"});
    overlay.color = fields::colour(properties, {"color", "stroke"}).value_or(kDefaultColor);
    overlay.fillColor = fields::colour(properties, {"fill", "fillColor"});
    overlay.strokeWidth =
        fields::real(properties, {"strokeWidth", "width"}).value_or(overlay.strokeWidth);
    overlay.radius = fields::real(properties, {"radius"}).value_or(overlay.radius);
    overlay.tooltip = fields::text(properties, {"description", "tooltip"});
    return overlay;
}

}  // namespace varnek
