#include "geojson/feature.h"

#include "geojson/feature_json.h"
#include "json/parser.h"

namespace varnek_core::geojson {

namespace {

// The text of the object's member "type" when it is a string; of the last one
// when the key repeats, as a map would hold it.
std::optional<std::string_view> type_of(const json::Value& value) {
    std::optional<std::string_view> type;
    if (value.kind == json::Kind::Object) {
        for (const json::Member& member : value.members) {
            if (member.key == "type") {
                type = member.value.kind == json::Kind::String
                           ? std::optional<std::string_view>(member.value.text)
                           : std::nullopt;
            }
        }
    }
    return type;
}

}  // namespace

void include_point(geo::GeoBounds& box, const Position& position) {
    box.include(position.x, position.y);
}

std::vector<Feature> parse_feature_collection(std::string_view text) {
    const json::Value value = json::parse(text);
    const std::optional<std::string_view> type = type_of(value);
    if (type == "FeatureCollection") {
        return json::read<FeatureCollection>(value).features;
    }
    if (type == "Feature") {
        return {json::read<Feature>(value)};
    }
    try {
        return json::read<FeatureCollection>(value).features;
    } catch (const json::ReadError&) {
        return {};
    }
}

geo::GeoBounds geometry_bounds(const Geometry& geometry) {
    return geo::coordinates_bounds(geometry.shape);
}

}  // namespace varnek_core::geojson
