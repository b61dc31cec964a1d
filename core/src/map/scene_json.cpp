/*
 * Reads and writes scene geometries as objects with a type and coordinates, and reads layer kinds.
 * A geometry can be read in two ways: Reader builds a new one from an already parsed Value, while
 * DirectReader fills an existing one straight from the text and throws direct::Unusual for forms
 * it does not take. All these paths share kGeometryShape and number the variants by their position
 * in kGeometryTypes.
 */
#include "map/scene_json.h"

#include <optional>
#include <string_view>
#include <variant>

#include "json/tagged.h"

namespace varnek_core::json {

namespace {

using map::scene::FeatureGeometry;

// A position here is the index of the alternative in FeatureGeometry::shape. The assertion below
// catches a differing count but not a differing order, which would read and write the wrong type.
constexpr std::array<std::string_view, 5> kGeometryTypes{
    "point", "line_string", "multi_line_string", "polygon", "multi_polygon"};
constexpr std::array<std::string_view, 5> kGeometryNames{"Point", "LineString", "MultiLineString",
                                                         "Polygon", "MultiPolygon"};
static_assert(std::variant_size_v<decltype(FeatureGeometry::shape)> == kGeometryTypes.size());

constexpr InternallyTagged kGeometryShape{"FeatureGeometry", "type", kGeometryTypes, kGeometryNames,
                                          "coordinates"};

}  // namespace

// Takes the kind either as a string or as an object whose single key is the name and whose value
// is null; other forms throw.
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
        case 0:
            return {FeatureGeometry::Point{json::read<geo::LonLat>(coordinates)}};
        case 1:
            return {FeatureGeometry::LineString{json::read<geo::Line>(coordinates)}};
        case 2:
            return {
                FeatureGeometry::MultiLineString{json::read<std::vector<geo::Line>>(coordinates)}};
        case 3:
            return {FeatureGeometry::Polygon{json::read<std::vector<geo::Line>>(coordinates)}};
        default:
            return {FeatureGeometry::MultiPolygon{
                json::read<std::vector<std::vector<geo::Line>>>(coordinates)}};
    }
}

namespace {

// Reads the coordinates of the variant at index into out's shape, reusing the
// shape's storage when it already holds that variant.
template <std::size_t Index>
void read_shape(direct::Cursor& cursor, FeatureGeometry& out) {
    using Shape = std::variant_alternative_t<Index, decltype(FeatureGeometry::shape)>;
    // Null when out holds another alternative; emplace then destroys that one along with its
    // storage.
    Shape* shape = std::get_if<Index>(&out.shape);
    if (shape == nullptr) {
        shape = &out.shape.emplace<Index>();
    }
    read_direct(cursor, shape->coordinates);
}

void read_coordinates(direct::Cursor& cursor, std::size_t variant, FeatureGeometry& out) {
    // In the order of kGeometryTypes.
    switch (variant) {
        case 0:
            read_shape<0>(cursor, out);
            break;
        case 1:
            read_shape<1>(cursor, out);
            break;
        case 2:
            read_shape<2>(cursor, out);
            break;
        case 3:
            read_shape<3>(cursor, out);
            break;
        default:
            read_shape<4>(cursor, out);
    }
}

// Gives the index in kGeometryTypes, or gives up on an unknown name.
std::size_t variant_named(std::string_view type) {
    for (std::size_t i = 0; i < kGeometryTypes.size(); ++i) {
        if (kGeometryTypes[i] == type) {
            return i;
        }
    }
    throw direct::Unusual{};
}

}  // namespace

// out may already be partly overwritten when this throws, so its content counts only after a
// normal return.
void DirectReader<FeatureGeometry>::read(direct::Cursor& cursor, FeatureGeometry& out) {
    std::optional<std::size_t> variant;
    bool has_coordinates = false;
    if (cursor.begin_object()) {
        do {
            const std::string_view key = cursor.key();
            if (key == kGeometryShape.tag) {
                if (variant) {
                    throw direct::Unusual{};
                }
                variant = variant_named(cursor.string());
            } else if (key == kGeometryShape.content) {
                // The type decides which shape the coordinates are read into, so it has to come
                // first; {"coordinates": [1, 2], "type": "point"} throws here.
                if (!variant || has_coordinates) {
                    throw direct::Unusual{};
                }
                read_coordinates(cursor, *variant, out);
                has_coordinates = true;
            } else {
                cursor.skip_value();
            }
        } while (cursor.next_member());
    }
    // Catches a missing type as well, since coordinates are only read once the type is known.
    if (!has_coordinates) {
        throw direct::Unusual{};
    }
}

// The type goes before the coordinates, the order that DirectReader needs.
void ValueWriter<FeatureGeometry>::write(Writer& writer, const FeatureGeometry& value) {
    writer.begin_object();
    writer.key(kGeometryShape.tag);
    writer.string(kGeometryTypes[value.shape.index()]);
    writer.key(kGeometryShape.content);
    std::visit([&](const auto& shape) { json::write(writer, shape.coordinates); }, value.shape);
    writer.end_object();
}

}  // namespace varnek_core::json
