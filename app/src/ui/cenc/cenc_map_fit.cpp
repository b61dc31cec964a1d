/*
 * Widens a report's box by a separate margin on each axis, so that even a box without extent gets
 * an area.
 */
#include "ui/cenc/cenc_map_fit.h"

#include <algorithm>

namespace varnek::cenc_map_fit {

namespace {

// A span of 5 gives 0.4; a span of 0 is raised to 0.01, and one of 20 is held at 1.0 instead of
// 1.6.
double fitMarginOf(double span) {
    return std::clamp(span * 0.08, 0.01, 1.0);
}

}  // namespace

LatLngBounds paddedBox(const CencGeoBounds& bounds) {
    const double latitude = fitMarginOf(bounds.north - bounds.south);
    const double longitude = fitMarginOf(bounds.east - bounds.west);
    return {bounds.south - latitude, bounds.west - longitude, bounds.north + latitude,
            bounds.east + longitude};
}

}  // namespace varnek::cenc_map_fit
