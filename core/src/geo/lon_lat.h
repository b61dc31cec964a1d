#pragma once

#include <vector>

namespace varnek_core::geo {

// A geographic point in degrees, longitude first as everywhere in the core.
struct LonLat {
    double lon = 0.0;
    double lat = 0.0;

    friend bool operator==(const LonLat&, const LonLat&) = default;
};

// A polyline or a polygon ring.
using Line = std::vector<LonLat>;

}  // namespace varnek_core::geo
