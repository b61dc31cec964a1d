/*
 * Traces one level through a grid by looking at each cell of four neighbouring values on its own.
 * contour_segments first has has_all_values check the size, which rests on value_count's overflow
 * test; only then is indexing into values in bounds. Each cell edge whose ends lie on different
 * sides of the level gives one point through crossing, and the points are joined in pairs.
 */
#include "map/contour.h"

#include <cmath>

namespace varnek_core::map::contour {

namespace {

struct Corner {
    double value;
    geo::LonLat position;
};

geo::LonLat crossing(const Corner& a, const Corner& b, double level) {
    // Dividing by a difference this small would be unstable, so the middle of the edge is used.
    if (std::abs(b.value - a.value) < 1e-12) {
        return {(a.position.lon + b.position.lon) / 2.0, (a.position.lat + b.position.lat) / 2.0};
    }
    // With a at 2, b at 6 and level 3, t is 0.25: a quarter of the way from a to b.
    const double t = (level - a.value) / (b.value - a.value);
    return {a.position.lon + t * (b.position.lon - a.position.lon),
            a.position.lat + t * (b.position.lat - a.position.lat)};
}

}  // namespace

std::optional<std::size_t> value_count(const ScalarGrid& grid) {
    std::size_t count = 0;
    if (__builtin_mul_overflow(grid.rows, grid.cols, &count)) {
        return std::nullopt;
    }
    return count;
}

bool has_all_values(const ScalarGrid& grid) {
    const std::optional<std::size_t> count = value_count(grid);
    return count && grid.values.size() >= *count;
}

std::vector<Segment> contour_segments(const ScalarGrid& grid, double level) {
    std::vector<Segment> segments;
    if (grid.rows < 2 || grid.cols < 2 || !has_all_values(grid)) {
        return segments;
    }
    const auto corner = [&](std::size_t r, std::size_t c) {
        return Corner{grid.values[r * grid.cols + c],
                      {grid.origin_lon + static_cast<double>(c) * grid.cell_lon,
                       grid.origin_lat - static_cast<double>(r) * grid.cell_lat}};
    };
    for (std::size_t r = 0; r + 1 < grid.rows; ++r) {
        for (std::size_t c = 0; c + 1 < grid.cols; ++c) {
            // Clockwise from the top left, so each edge runs from one corner to the next.
            const std::array<Corner, 4> corners{corner(r, c), corner(r, c + 1),
                                                corner(r + 1, c + 1), corner(r + 1, c)};
            std::array<geo::LonLat, 4> crossings{};
            std::size_t count = 0;
            for (std::size_t edge = 0; edge < 4; ++edge) {
                const Corner& from = corners[edge];
                const Corner& to = corners[(edge + 1) % 4];
                // Going once round the cell changes sides an even number of times, so count ends
                // as 0, 2 or 4. With level 2 and corners 1, 3, 3, 1 the top and bottom edges
                // cross, giving one segment between them.
                if ((from.value >= level) != (to.value >= level)) {
                    crossings[count++] = crossing(from, to, level);
                }
            }
            // Crossings pair in edge order: top with right and bottom with left in
            // both saddle cases, so the top-left and bottom-right corners always
            // stay connected.
            for (std::size_t k = 0; k + 1 < count; k += 2) {
                segments.push_back({crossings[k], crossings[k + 1]});
            }
        }
    }
    return segments;
}

}  // namespace varnek_core::map::contour
