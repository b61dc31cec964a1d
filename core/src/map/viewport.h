#pragma once

#include <span>
#include <vector>

#include "geo/bounds.h"
#include "geo/lon_lat.h"

namespace varnek_core::map::render {

// The world is this many pixels wide and high at zoom 0.
inline constexpr double kWorldSizeAtZoom0 = 256.0;

// A point in screen pixels: origin top left, y downwards.
struct Point2D {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point2D&, const Point2D&) = default;
};

// The visible part of the map. No member is range-checked: zero or negative
// sizes and any zoom (fractional, negative) are used as given.
struct Viewport {
    double width = 0.0;
    double height = 0.0;
    double center_lon = 0.0;
    double center_lat = 0.0;
    double zoom = 0.0;

    // 256 x 2^zoom.
    double world_size() const;

    // Screen pixels of (lon, lat); the centre lands on (width/2, height/2).
    // Longitudes are used unchanged, so points across the antimeridian from the
    // centre are not brought next to it.
    Point2D project(double lon, double lat) const;

    // The box of the screen area widened by margin pixels on every side; it may
    // pass +-180 in longitude and the latitude limit when the area is larger than
    // the world.
    geo::GeoBounds geo_bounds(double margin) const;
};

// The viewport's projection with its centre projected once, for many points.
class ScreenProjection {
public:
    explicit ScreenProjection(const Viewport& viewport);

    Point2D project(double lon, double lat) const;
    geo::GeoBounds geo_bounds(double margin) const;

private:
    double m_world_size;
    double m_half_width;
    double m_half_height;
    double m_center_x;
    double m_center_y;
};

std::vector<Point2D> project_points(const ScreenProjection& projection,
                                    std::span<const geo::LonLat> points);
std::vector<Point2D> project_points(const Viewport& viewport, std::span<const geo::LonLat> points);
// The same into out, whose points are replaced and whose storage is reused.
void project_points(const ScreenProjection& projection, std::span<const geo::LonLat> points,
                    std::vector<Point2D>& out);

}  // namespace varnek_core::map::render
