/*
 * Turns JSON values into geometries: the "type" member picks one of six shapes, and "coordinates"
 * is read as the nested list of positions that shape holds, down to number pairs. The name table,
 * the variant in Geometry and the switch in the geometry reader share one order and must change
 * together.
 */
#include "geojson/feature_json.h"

#include <array>
#include <string_view>
#include <variant>
#include <vector>

#include "json/number_pair.h"
#include "json/tagged.h"

namespace varnek_core::json {

namespace {

using geojson::Geometry;
using geojson::Position;
using Ring = std::vector<Position>;

constexpr std::array<std::string_view, 6> kGeometryTypes{
    "Point", "LineString", "Polygon", "MultiPolygon", "MultiLineString", "MultiPoint"};
// Checks the count alone: a shape added without a name stops the build, but a swapped order does
// not.
static_assert(std::variant_size_v<decltype(Geometry::shape)> == kGeometryTypes.size());

constexpr InternallyTagged kGeometryShape{"Geometry", "type", kGeometryTypes, kGeometryTypes,
                                          "coordinates"};

}  // namespace

Position Reader<Position>::read(const Value& value) {
    const auto [x, y] =
        read_number_pair(value, "tuple struct Position", "tuple struct Position with 2 elements");
    return {x, y};
}

Geometry Reader<Geometry>::read(const Value& value) {
    const TaggedContent found = read_internally_tagged(value, kGeometryShape);
    const Value& coordinates = found.content;
    // In the order of kGeometryTypes.
    switch (found.variant) {
        case 0: return {Geometry::Point{json::read<Position>(coordinates)}};
        case 1: return {Geometry::LineString{json::read<Ring>(coordinates)}};
        case 2: return {Geometry::Polygon{json::read<std::vector<Ring>>(coordinates)}};
        case 3:
            return {Geometry::MultiPolygon{json::read<std::vector<std::vector<Ring>>>(coordinates)}};
        case 4: return {Geometry::MultiLineString{json::read<std::vector<Ring>>(coordinates)}};
        // Index 5, "MultiPoint"; a seventh name without its own case would land here too.
        default: return {Geometry::MultiPoint{json::read<Ring>(coordinates)}};
    }
}

}  // namespace varnek_core::json
