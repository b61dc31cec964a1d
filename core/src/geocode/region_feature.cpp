/*
 * Decides whether a point lies in a region made of polygons with holes. fit_bounds has to run
 * after the polygons are filled in or changed, because contains trusts the stored box and rejects
 * by it before looking at a ring. Only points inside the box pay for the edge counting, polygon by
 * polygon until one holds the point.
 */
#include "geocode/region_feature.h"

#include <algorithm>

namespace varnek_core::geocode {

namespace {

// Even-odd rule: count the ring's edges crossed by a ray from the point towards
// +x. A repeated closing point forms an edge of length 0 and adds no crossing.
bool ring_contains(const Ring& ring, double x, double y) {
    bool inside = false;
    // Starting j at the last point makes the first edge the closing one, so a ring without a
    // repeated end point still counts as closed.
    std::size_t j = ring.size() - 1;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Position& a = ring[i];
        const Position& b = ring[j];
        // The first test passes only when the ends lie on different sides of y, so b.y - a.y is
        // never 0 in the division. For the point (1, 1), the edge from (4, 0) to (4, 2) crosses at
        // x = 4 and counts, while one from (0, 0) to (0, 2) does not: one crossing, inside.
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
        j = i;
    }
    return inside;
}

bool polygon_contains(const Polygon& polygon, double x, double y) {
    // The empty test also protects front() and begin() + 1 below.
    if (polygon.empty() || !ring_contains(polygon.front(), x, y)) {
        return false;
    }
    return std::none_of(polygon.begin() + 1, polygon.end(), [&](const Ring& hole) {
        return !hole.empty() && ring_contains(hole, x, y);
    });
}

}  // namespace

void fit_bounds(RegionFeature& region) {
    region.minimum = {180.0, 90.0};
    region.maximum = {-180.0, -90.0};
    for (const Polygon& polygon : region.polygons) {
        for (const Ring& ring : polygon) {
            for (const Position& point : ring) {
                region.minimum.x = std::min(region.minimum.x, point.x);
                region.minimum.y = std::min(region.minimum.y, point.y);
                region.maximum.x = std::max(region.maximum.x, point.x);
                region.maximum.y = std::max(region.maximum.y, point.y);
            }
        }
    }
}

bool contains(const RegionFeature& region, double x, double y) {
    if (x < region.minimum.x || x > region.maximum.x || y < region.minimum.y ||
        y > region.maximum.y) {
        return false;
    }
    // A hole cuts only its own polygon, so a point in one polygon's hole can still be held by
    // another polygon lying there.
    return std::any_of(region.polygons.begin(), region.polygons.end(),
                       [&](const Polygon& polygon) { return polygon_contains(polygon, x, y); });
}

}  // namespace varnek_core::geocode
