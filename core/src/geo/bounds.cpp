/*
 * Converts a box between degrees and normalised world coordinates by projecting two opposite
 * corners, which is enough because x depends on longitude alone and y on latitude alone.
 */
#include "geo/bounds.h"

#include "geo/projection.h"

namespace varnek_core::geo {

GeoBounds GeoBounds::from_world(double x0, double y0, double x1, double y1) {
    const LonLat north_west = projection::mercator_to_lon_lat(x0, y0);
    const LonLat south_east = projection::mercator_to_lon_lat(x1, y1);
    // World y grows southwards, so y0 yields the maximum latitude and y1 the minimum.
    return {north_west.lon, south_east.lat, south_east.lon, north_west.lat};
}

WorldRect GeoBounds::to_world() const {
    const projection::WorldPoint top_left = projection::lon_lat_to_mercator(min_lon, max_lat);
    const projection::WorldPoint bottom_right = projection::lon_lat_to_mercator(max_lon, min_lat);
    return {top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

}  // namespace varnek_core::geo
