#include "map/scene_json.h"

#include <string_view>
#include <variant>

#include "json/tagged.h"

namespace varnek_core::json {

namespace {

using map::scene::FeatureGeometry;

constexpr std::array<std::string_view, 5> kGeometryTypes{"point", "line_string",
                                                         "multi_line_string", "polygon",
                                                         "multi_polygon"};
constexpr std::array<std::string_view, 5> kGeometryNames{"Point", "LineString",
                                                         "MultiLineString", "Polygon",
                                                         "MultiPolygon"};
static_assert(std::variant_size_v<decltype(FeatureGeometry::shape)> == kGeometryTypes.size());

constexpr InternallyTagged kGeometryShape{"FeatureGeometry", "type", kGeometryTypes,
                                          kGeometryNames, "coordinates"};

}  // namespace

map::scene::SceneLayerKind Reader<map::scene::SceneLayerKind>::read(const Value& value) {
    using LayerKind = map::scene::SceneLayerKind;
    if (value.kind == Kind::String) {
        return enum_from_name<LayerKind>(value.text, value.end);
    }
    if (value.kind != Kind::Object) {
        throw ReadError::invalid_type(value, "enum SceneLayerKind");
    }
    if (value.members.size() != 1) {
        throw ReadError::invalid_value(value, "map with a single key");
    }
    const Member& only = value.members.front();
    const LayerKind kind = enum_from_name<LayerKind>(only.key, only.value.end);
    if (only.value.kind != Kind::Null) {
        throw ReadError::invalid_type(only.value, "unit variant");
    }
    return kind;
}

FeatureGeometry Reader<FeatureGeometry>::read(const Value& value) {
    const TaggedContent found = read_internally_tagged(value, kGeometryShape);
    const Value& coordinates = found.content;
    // In the order of kGeometryTypes.
    switch (found.variant) {
        case 0: return {FeatureGeometry::Point{json::read<geo::LonLat>(coordinates)}};
        case 1: return {FeatureGeometry::LineString{json::read<geo::Line>(coordinates)}};
        case 2:
            return {FeatureGeometry::MultiLineString{
                json::read<std::vector<geo::Line>>(coordinates)}};
        case 3: return {FeatureGeometry::Polygon{json::read<std::vector<geo::Line>>(coordinates)}};
        default:
            return {FeatureGeometry::MultiPolygon{
                json::read<std::vector<std::vector<geo::Line>>>(coordinates)}};
    }
}

}  // namespace varnek_core::json
