#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geo/bounds.h"
#include "geo/lon_lat.h"
#include "map/render_command.h"
#include "map/scene.h"
#include "map/viewport.h"

// Renders a map scene into drawing commands: a clear, then each layer's fills,
// strokes and circles, layers by kind. Layers outside their zoom range are
// skipped, features outside the view culled, and lines and rings simplified so
// that detail below about 1.5 pixels is not sent.
namespace varnek_core::map::render {

inline constexpr std::string_view kClearColor = "#2a364c";
inline constexpr double kCullMargin = 8.0;  // pixels on every side
inline constexpr std::size_t kCircleSegments = 64;
inline constexpr double kMetresPerDegreeLat = 111320.0;

// What a frame computes once from its viewport.
struct FrameGeometry {
    explicit FrameGeometry(const Viewport& viewport);

    ScreenProjection projection;
    geo::GeoBounds visible;  // the view widened by the cull margin
    double tolerance;        // simplification epsilon: 1.5 pixels at the equator, in degrees
};

// The commands of a frame. Layers are drawn by ascending kind, stably; within a
// layer features are drawn in ascending feature order, so equal input gives
// equal output.
std::vector<RenderCommand> frame(const scene::MapScene& scene, const Viewport& viewport);

// The JSON text of frame's commands, written into buffer's storage (its text is
// dropped).
std::string frame_json(const scene::MapScene& scene, const Viewport& viewport,
                       std::string buffer = {});

// Reads the scene text, then the viewport text (each exactly one JSON value) and
// renders them into answer, whose storage is reused. Throws json::ReadError for
// the first text that cannot be read.
void frame_from_json(std::string_view scene_text, std::string_view viewport_text,
                     std::string& answer);

// The outline of a ground circle of radius_m metres around (lon, lat): 65
// points, the last repeating the first.
std::vector<Point2D> circle_path(const Viewport& viewport, double lon, double lat,
                                 double radius_m);

}  // namespace varnek_core::map::render
