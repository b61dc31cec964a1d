/*
 * Turns a scene and a viewport into a stream of drawing calls on a sink. frame and frame_json
 * share draw_frame and differ only in the sink, so the command list and its JSON follow the same
 * order and culling. draw_frame selects and sorts layers, finds the visible features through one
 * spatial index, and passes each to draw_feature, which projects points directly and sends lines
 * and rings through PathScratch. frame_from_json puts text reading in front of frame_json;
 * circle_path stands apart and uses only the projection.
 */
#include "map/render.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>

#include "geo/angles.h"
#include "json/direct_reader.h"
#include "json/schema.h"
#include "map/command_sink.h"
#include "map/scene_json.h"
#include "map/simplify.h"
#include "map/spatial.h"
#include "map/viewport_json.h"

namespace varnek_core::map::render {

namespace {

using scene::FeatureGeometry;
using scene::LayerStyle;
using scene::SceneLayer;

bool in_zoom_range(const SceneLayer& layer, double zoom) {
    return !(layer.min_zoom && zoom < *layer.min_zoom) &&
           !(layer.max_zoom && zoom > *layer.max_zoom);
}

// Storage that a frame reuses from ring to ring and line to line.
class PathScratch {
public:
    explicit PathScratch(const FrameGeometry& geometry) : m_geometry(geometry) {}

    // line simplified at the frame's tolerance, in screen pixels; valid until
    // the next call.
    std::span<const Point2D> screen_path(const geo::Line& line) {
        project_points(m_geometry.projection, m_simplifier.simplify(line, m_geometry.tolerance),
                       m_path);
        return m_path;
    }

private:
    const FrameGeometry& m_geometry;
    simplify::Simplifier m_simplifier;
    std::vector<Point2D> m_path;
};

// Every ring is filled and outlined by itself, so an inner ring is painted too rather than cut out
// of the outer one. The sink has to be done with path when its call returns, since the next ring
// overwrites it.
template <class Sink>
void draw_polygon(Sink& sink, const LayerStyle& style, PathScratch& scratch,
                  std::span<const geo::Line> rings) {
    for (const geo::Line& ring : rings) {
        // Projected once for the fill and the stroke alike.
        const std::span<const Point2D> path = scratch.screen_path(ring);
        // Simplification can leave a small ring with fewer than three points, which enclose no
        // area.
        if (path.size() < 3) {
            continue;
        }
        if (style.fill) {
            sink.fill(path, *style.fill);
        }
        if (style.stroke) {
            sink.stroke(path, style);
        }
    }
}

template <class Sink>
void draw_feature(Sink& sink, const LayerStyle& style, const FrameGeometry& frame,
                  PathScratch& scratch, const FeatureGeometry& feature) {
    std::visit(
        [&](const auto& geometry) {
            using Shape = std::decay_t<decltype(geometry)>;
            if constexpr (std::is_same_v<Shape, FeatureGeometry::Point>) {
                const geo::LonLat& at = geometry.coordinates;
                sink.circle(frame.projection.project(at.lon, at.lat), style);
            } else if constexpr (std::is_same_v<Shape, FeatureGeometry::LineString>) {
                // Drawn whatever remains, even no point at all.
                if (style.stroke) {
                    sink.stroke(scratch.screen_path(geometry.coordinates), style);
                }
            } else if constexpr (std::is_same_v<Shape, FeatureGeometry::MultiLineString>) {
                if (style.stroke) {
                    for (const geo::Line& line : geometry.coordinates) {
                        const std::span<const Point2D> path = scratch.screen_path(line);
                        // Unlike a lone LineString, a part with fewer than two points sends
                        // nothing.
                        if (path.size() >= 2) {
                            sink.stroke(path, style);
                        }
                    }
                }
            } else if constexpr (std::is_same_v<Shape, FeatureGeometry::Polygon>) {
                draw_polygon(sink, style, scratch, geometry.coordinates);
            } else {
                // Makes a newly added geometry fail to compile instead of being drawn as a
                // MultiPolygon.
                static_assert(std::is_same_v<Shape, FeatureGeometry::MultiPolygon>);
                for (const std::vector<geo::Line>& polygon : geometry.coordinates) {
                    draw_polygon(sink, style, scratch, polygon);
                }
            }
        },
        feature.shape);
}

// The whole frame into sink: the clear, then the visible features of the
// layers in range, by kind.
template <class Sink>
void draw_frame(Sink& sink, const scene::MapScene& scene, const Viewport& viewport) {
    // Sent before the early return below, so a frame without drawable layers still clears the
    // canvas.
    sink.clear(kClearColor);
    std::vector<const SceneLayer*> ordered;
    ordered.reserve(scene.layers.size());
    for (const SceneLayer& layer : scene.layers) {
        if (in_zoom_range(layer, viewport.zoom) && !layer.features.empty()) {
            ordered.push_back(&layer);
        }
    }
    if (ordered.empty()) {
        return;
    }
    // Sorting comes before the features are numbered below, so that ascending numbers are the
    // drawing order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SceneLayer* a, const SceneLayer* b) { return a->kind < b->kind; });

    // One index over the features of every drawn layer, numbered in drawing
    // order, so one query culls the whole frame and lists each layer's features
    // ascending, after those of the layers drawn before it.
    std::vector<geo::GeoBounds> boxes;
    // layer_end[i] is one past the last feature number of ordered[i].
    std::vector<std::size_t> layer_end;
    layer_end.reserve(ordered.size());
    for (const SceneLayer* layer : ordered) {
        for (const FeatureGeometry& feature : layer->features) {
            boxes.push_back(feature.bounds());
        }
        layer_end.push_back(boxes.size());
    }
    const FrameGeometry geometry(viewport);
    const std::vector<std::size_t> found = spatial::GridIndex::build(boxes).query(geometry.visible);
    PathScratch scratch(geometry);
    std::size_t layer = 0;
    for (const std::size_t feature : found) {
        // found ascends, so layer only moves forward, past layers with no visible feature if need
        // be. With layer_end 3, 5, 9, feature 7 moves layer to 2, where first is 5 and the
        // feature's own index is 2.
        while (feature >= layer_end[layer]) {
            ++layer;
        }
        // The index's answer counts as candidates only; each box is checked against the view
        // itself.
        if (boxes[feature].meets(geometry.visible)) {
            const std::size_t first = layer == 0 ? 0 : layer_end[layer - 1];
            draw_feature(sink, ordered[layer]->style, geometry, scratch,
                         ordered[layer]->features[feature - first]);
        }
    }
}

}  // namespace

// Members are initialised in declared order, which visible relies on: projection must be built
// first. The tolerance halves with each zoom level.
FrameGeometry::FrameGeometry(const Viewport& viewport)
    : projection(viewport),
      visible(projection.geo_bounds(kCullMargin)),
      tolerance(1.5 * spatial::kCellSize / std::exp2(viewport.zoom)) {}

std::vector<RenderCommand> frame(const scene::MapScene& scene, const Viewport& viewport) {
    std::vector<RenderCommand> commands;
    CommandList sink(commands);
    draw_frame(sink, scene, viewport);
    return commands;
}

std::string frame_json(const scene::MapScene& scene, const Viewport& viewport,
                       std::string buffer) {
    json::Writer writer(std::move(buffer));
    CommandJson sink(writer);
    writer.begin_array();
    draw_frame(sink, scene, viewport);
    writer.end_array();
    // The rvalue overload of text moves the string out, so buffer's storage reaches the caller
    // instead of a copy.
    return std::move(writer).text();
}

void frame_from_json(std::string_view scene_text, std::string_view viewport_text,
                     std::string& answer) {
    // Kept per thread: the next frame's scene, most often much like this one,
    // is read into the same storage.
    thread_local scene::MapScene scene;
    thread_local Viewport viewport;
    // Both texts are read before answer is touched, so a text that fails to read leaves answer as
    // it was.
    json::read_request(scene_text, scene);
    json::read_request(viewport_text, viewport);
    answer = frame_json(scene, viewport, std::move(answer));
}

std::vector<Point2D> circle_path(const Viewport& viewport, double lon, double lat,
                                 double radius_m) {
    const double dlat = radius_m / kMetresPerDegreeLat;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees a radius of
    // 111320 m gives dlat 1 and dlon 2. The floor of 1 m per degree keeps the division finite at
    // the poles.
    const double dlon =
        radius_m / std::max(std::cos(geo::to_radians(lat)) * kMetresPerDegreeLat, 1.0);
    const ScreenProjection projection(viewport);
    std::vector<Point2D> outline;
    outline.reserve(kCircleSegments + 1);
    // Inclusive, to close the outline: i = 0 lies due east, 16 north, and 64 is back at the start.
    for (std::size_t i = 0; i <= kCircleSegments; ++i) {
        const double theta =
            static_cast<double>(i) / static_cast<double>(kCircleSegments) * 2.0 * std::numbers::pi;
        outline.push_back(
            projection.project(lon + std::cos(theta) * dlon, lat + std::sin(theta) * dlat));
    }
    return outline;
}

}  // namespace varnek_core::map::render
