#pragma once

#include <string>
#include <vector>

namespace varnek_core::geocode {

// A GeoJSON position: x is the longitude, y the latitude, in degrees.
struct Position {
    double x = 0.0;
    double y = 0.0;
};

using Ring = std::vector<Position>;
// Ring 0 is the outer boundary, later rings are holes.
using Polygon = std::vector<Ring>;

// One named region. Every polygon has a ring and every ring a point; rings are
// kept as read (no closing point added, orientation not checked). The box
// covers every point of every ring, holes included.
struct RegionFeature {
    std::string name;
    std::vector<Polygon> polygons;
    Position minimum;
    Position maximum;
};

// The box of the given polygons, grown from the inverted world box, so it never
// shrinks inside (180, 90) .. (-180, -90).
void fit_bounds(RegionFeature& region);

// Whether the region holds the point: inside the box (edges included), then
// inside some polygon's outer ring and none of that polygon's holes, by the
// even-odd crossing rule. Longitudes are compared as given, without wrapping.
bool contains(const RegionFeature& region, double x, double y);

}  // namespace varnek_core::geocode
