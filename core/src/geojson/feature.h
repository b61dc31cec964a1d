#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "geo/bounds.h"
#include "json/value.h"

// Typed GeoJSON: features with all six simple geometry types, read strictly (a
// position holds exactly two numbers; a malformed one fails the whole reading).
namespace varnek_core::geojson {

struct Position {
    double x = 0.0;  // longitude, degrees
    double y = 0.0;  // latitude, degrees
};

void include_point(geo::GeoBounds& box, const Position& position);

// Arrays may be empty at every level; rings need not be closed.
struct Geometry {
    struct Point {
        Position coordinates;
    };
    struct LineString {
        std::vector<Position> coordinates;
    };
    struct Polygon {
        std::vector<std::vector<Position>> coordinates;  // outer ring, then holes
    };
    struct MultiPolygon {
        std::vector<std::vector<std::vector<Position>>> coordinates;
    };
    struct MultiLineString {
        std::vector<std::vector<Position>> coordinates;
    };
    struct MultiPoint {
        std::vector<Position> coordinates;
    };

    std::variant<Point, LineString, Polygon, MultiPolygon, MultiLineString, MultiPoint> shape;
};

struct Feature {
    std::optional<json::Value> properties;  // held as read
    std::optional<Geometry> geometry;
};

struct FeatureCollection {
    std::vector<Feature> features;
};

// The features of a GeoJSON text in document order: a "FeatureCollection" or a
// single "Feature" by its "type"; a text of another or no type is tried as a
// collection, and gives no features when it is not one. Throws json::ReadError
// for a text that is not JSON and for a typed text that cannot be read.
std::vector<Feature> parse_feature_collection(std::string_view text);

// The box of every position, grown from the inverted world box (180, 90, -180,
// -90), which a geometry without positions keeps.
geo::GeoBounds geometry_bounds(const Geometry& geometry);

}  // namespace varnek_core::geojson
