/*
 * Walks a parsed GeoJSON geometry down to plain rings of points. extract_polygons finds the type
 * and coordinates through member, coords_to_rings builds one polygon at a time, and read_position
 * accepts or drops each point. A ring or polygon left empty is dropped by the level above it, so
 * the lists nested in a result are never empty.
 */
#include "geocode/geometry_reader.h"

#include <algorithm>
#include <optional>

namespace varnek_core::geocode {

namespace {

std::optional<Position> read_position(const json::Value& value) {
    // The size is tested before items 0 and 1 are touched. Further entries are ignored: [139.7,
    // 35.6, 10] gives x 139.7 and y 35.6.
    if (value.kind != json::Kind::Array || value.items.size() < 2 ||
        value.items[0].kind != json::Kind::Number || value.items[1].kind != json::Kind::Number) {
        return std::nullopt;
    }
    return Position{value.items[0].number, value.items[1].number};
}

}  // namespace

const json::Value* member(const json::Value& object, std::string_view key) {
    if (object.kind != json::Kind::Object) {
        return nullptr;
    }
    // Searching from the back makes the last duplicate win. The returned pointer refers into the
    // object's own members, so it is valid only while that tree is alive and unchanged.
    const auto found = std::find_if(object.members.rbegin(), object.members.rend(),
                                    [&](const json::Member& m) { return m.key == key; });
    return found == object.members.rend() ? nullptr : &found->value;
}

std::vector<Ring> coords_to_rings(const json::Value* coordinates) {
    std::vector<Ring> rings;
    // Accepting null lets extract_polygons pass on the result of member without checking it for a
    // "Polygon".
    if (coordinates == nullptr || coordinates->kind != json::Kind::Array) {
        return rings;
    }
    for (const json::Value& ring_value : coordinates->items) {
        if (ring_value.kind != json::Kind::Array) {
            continue;
        }
        Ring ring;
        ring.reserve(ring_value.items.size());
        for (const json::Value& position_value : ring_value.items) {
            // A bad position drops only itself, so its two neighbours become joined by an edge:
            // four positions with one unusable give a ring of three.
            if (const auto position = read_position(position_value)) {
                ring.push_back(*position);
            }
        }
        if (!ring.empty()) {
            rings.push_back(std::move(ring));
        }
    }
    return rings;
}

std::vector<Polygon> extract_polygons(const json::Value& geometry) {
    std::vector<Polygon> polygons;
    const json::Value* type = member(geometry, "type");
    if (type == nullptr || type->kind != json::Kind::String) {
        return polygons;
    }
    const json::Value* coordinates = member(geometry, "coordinates");
    if (type->text == "Polygon") {
        Polygon polygon = coords_to_rings(coordinates);
        if (!polygon.empty()) {
            polygons.push_back(std::move(polygon));
        }
    } else if (type->text == "MultiPolygon" && coordinates != nullptr &&
               coordinates->kind == json::Kind::Array) {
        // Each item has the shape of one polygon's coordinates; an item that is not an array
        // yields no rings and is skipped.
        for (const json::Value& polygon_value : coordinates->items) {
            Polygon polygon = coords_to_rings(&polygon_value);
            if (!polygon.empty()) {
                polygons.push_back(std::move(polygon));
            }
        }
    }
    return polygons;
}

}  // namespace varnek_core::geocode
