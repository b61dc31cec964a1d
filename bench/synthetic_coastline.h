#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "geo/lon_lat.h"

namespace varnek_bench {

// Deterministic coastline-like lines of world-coastline size: random walks
// scattered over the world, mostly short with a few long ones, about
// `total_points` vertices in all.
inline std::vector<varnek_core::geo::Line> synthetic_coastline(std::size_t total_points,
                                                               unsigned seed = 20240601) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lon(-180.0, 180.0);
    std::uniform_real_distribution<double> lat(-60.0, 75.0);
    std::uniform_real_distribution<double> turn(-0.6, 0.6);
    std::vector<varnek_core::geo::Line> lines;
    std::size_t made = 0;
    while (made < total_points) {
        // One line in fifty is a long coast of 1,000 points, the rest islands of 15.
        const std::size_t count = lines.size() % 50 == 0 ? 1000 : 15;
        varnek_core::geo::Line line;
        varnek_core::geo::LonLat at{lon(random), lat(random)};
        double heading = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            line.push_back(at);
            heading += turn(random);
            at.lon += 0.05 * std::cos(heading);
            at.lat += 0.05 * std::sin(heading);
        }
        made += count;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace varnek_bench
