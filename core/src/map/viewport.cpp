/*
 * Converts between longitude and latitude and screen pixels for one view of the map. A
 * ScreenProjection takes the world size, half the screen size and the centre's world pixels from a
 * Viewport once, and both directions use these numbers. The Viewport methods build a new one on
 * each call, so code with many points should hold a ScreenProjection or use project_points.
 */
#include "map/viewport.h"

#include <cmath>

#include "geo/projection.h"

namespace varnek_core::map::render {

double Viewport::world_size() const {
    return kWorldSizeAtZoom0 * std::exp2(zoom);
}

Point2D Viewport::project(double lon, double lat) const {
    return ScreenProjection(*this).project(lon, lat);
}

geo::GeoBounds Viewport::geo_bounds(double margin) const {
    return ScreenProjection(*this).geo_bounds(margin);
}

// Copies what it needs, so later changes to the viewport have no effect on it.
ScreenProjection::ScreenProjection(const Viewport& viewport)
    : m_world_size(viewport.world_size()),
      m_half_width(viewport.width / 2.0),
      m_half_height(viewport.height / 2.0) {
    const geo::projection::WorldPoint center =
        geo::projection::lon_lat_to_mercator(viewport.center_lon, viewport.center_lat);
    m_center_x = m_world_size * center.x;
    m_center_y = m_world_size * center.y;
}

Point2D ScreenProjection::project(double lon, double lat) const {
    const geo::projection::WorldPoint world = geo::projection::lon_lat_to_mercator(lon, lat);
    return {m_half_width + m_world_size * world.x - m_center_x,
            m_half_height + m_world_size * world.y - m_center_y};
}

geo::GeoBounds ScreenProjection::geo_bounds(double margin) const {
    const double hx = m_half_width + margin;
    const double hy = m_half_height + margin;
    // Dividing by the world size undoes the scaling in project: with the centre at pixel 512 of a
    // 1024-pixel world, an 800-pixel-wide screen and no margin, x runs from 0.109375 to 0.890625.
    return geo::GeoBounds::from_world(
        (m_center_x - hx) / m_world_size, (m_center_y - hy) / m_world_size,
        (m_center_x + hx) / m_world_size, (m_center_y + hy) / m_world_size);
}

std::vector<Point2D> project_points(const ScreenProjection& projection,
                                    std::span<const geo::LonLat> points) {
    std::vector<Point2D> out;
    project_points(projection, points, out);
    return out;
}

void project_points(const ScreenProjection& projection, std::span<const geo::LonLat> points,
                    std::vector<Point2D>& out) {
    // Clearing leaves the vector's capacity in place, so a reused out seldom needs to allocate.
    out.clear();
    out.reserve(points.size());
    for (const geo::LonLat& point : points) {
        out.push_back(projection.project(point.lon, point.lat));
    }
}

std::vector<Point2D> project_points(const Viewport& viewport, std::span<const geo::LonLat> points) {
    return project_points(ScreenProjection(viewport), points);
}

}  // namespace varnek_core::map::render
