#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "geo/lon_lat.h"

// Marching squares: the iso-line of one level through a regular grid, as
// unconnected two-point segments.
namespace varnek_core::map::contour {

// Values over a longitude/latitude lattice. The value of row r, column c is
// values[r * cols + c] and lies at (origin_lon + c * cell_lon,
// origin_lat - r * cell_lat): with positive steps row 0 is the northernmost
// and columns run eastwards. Values beyond rows x cols are not read.
struct ScalarGrid {
    std::size_t cols = 0;
    std::size_t rows = 0;
    double origin_lon = 0.0;
    double origin_lat = 0.0;
    double cell_lon = 0.0;
    double cell_lat = 0.0;
    std::vector<double> values;
};

using Segment = std::array<geo::LonLat, 2>;

// rows x cols, or none when the product does not fit a machine word.
std::optional<std::size_t> value_count(const ScalarGrid& grid);

// Whether values holds all rows x cols numbers, so the grid can be traced.
bool has_all_values(const ScalarGrid& grid);

// The segments of the level, cell by cell in row-major order. A corner is above
// the level when its value >= level (NaN never is); in the saddle cases the
// top-right and bottom-left corners are cut off. Empty for fewer than two rows
// or columns, and for a grid without all its values.
std::vector<Segment> contour_segments(const ScalarGrid& grid, double level);

}  // namespace varnek_core::map::contour
