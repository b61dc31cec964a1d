#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "geo/bounds.h"
#include "geo/lon_lat.h"

// The map scene that a frame is rendered from: layers of a kind, a style and
// geographic features. A scene lives for one render call.
namespace varnek_core::map::scene {

// The value is the drawing order: layers are drawn by ascending kind, layers of
// one kind in scene order.
enum class SceneLayerKind : std::uint8_t {
    background,
    boundary,
    fault,
    tsunami,
    wave,
    contour,
    station,
    epicenter,
    label,
};

// Colours are opaque texts handed on unchanged. Made without input, a style is
// the default style; reading never takes members from it.
struct LayerStyle {
    std::optional<std::string> stroke = "#ffffff";  // lines, outlines, circle outlines
    double stroke_width = 1.5;
    std::optional<std::string> fill;  // polygon and circle fills
    double fill_opacity = 0.35;
    double point_radius = 4.0;
    std::optional<std::vector<double>> dash;
    std::optional<double> text_size;
};

// One geometry. Lines and rings may hold any number of positions, rings need not
// be closed, and a polygon's first ring is not treated apart from the others.
struct FeatureGeometry {
    struct Point {
        geo::LonLat coordinates;
    };
    struct LineString {
        geo::Line coordinates;
    };
    struct MultiLineString {
        std::vector<geo::Line> coordinates;
    };
    struct Polygon {
        std::vector<geo::Line> coordinates;  // rings
    };
    struct MultiPolygon {
        std::vector<std::vector<geo::Line>> coordinates;
    };

    std::variant<Point, LineString, MultiLineString, Polygon, MultiPolygon> shape;

    // The box of every position, grown from the inverted world box: a geometry
    // without positions keeps (180, 90, -180, -90), and a point at longitude 200
    // gives min_lon 180, max_lon 200. Allocates nothing.
    geo::GeoBounds bounds() const;
};

struct SceneLayer {
    std::string id;
    SceneLayerKind kind = SceneLayerKind::background;
    LayerStyle style;
    std::vector<FeatureGeometry> features;
    bool indexed = false;
    std::optional<double> min_zoom;  // inclusive
    std::optional<double> max_zoom;  // inclusive
};

struct MapScene {
    std::vector<SceneLayer> layers;
};

}  // namespace varnek_core::map::scene
