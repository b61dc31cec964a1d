#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geo/bounds.h"

namespace varnek_core::map::spatial {

// The fixed grid: 256 x 256 square cells of 360/256 degrees. Columns count
// eastwards from longitude -180, rows southwards from latitude +90, so rows 128
// and beyond lie south of -90 and receive only boxes that reach there.
inline constexpr std::size_t kGridSide = 256;
inline constexpr double kCellSize = 360.0 / kGridSide;

// floor((lon + 180) / cell_size) and floor((90 - lat) / cell_size), saturated to
// a 64-bit integer (NaN gives 0) and raised to at least 0; unbounded above.
std::int64_t raw_column(double lon, double cell_size);
std::int64_t raw_row(double lat, double cell_size);

// A raw index lowered to the last row or column.
std::size_t clamped(std::int64_t raw_index);

// The cells a box covers, rows and columns inclusive; none when the box lies
// outside the grid or its minimum exceeds its maximum (unless both ends lie
// beyond the same edge, which gives that edge).
struct CellRange {
    std::size_t first_row = 0;
    std::size_t last_row = 0;
    std::size_t first_column = 0;
    std::size_t last_column = 0;
};
std::optional<CellRange> covered_cells(const geo::GeoBounds& box, double cell_size);

// Finds the features of a frame whose boxes may meet a query box: every
// feature sharing a grid cell with it. Coarse; callers test the exact boxes.
// Built, queried and dropped within one frame.
class GridIndex {
public:
    // boxes[i] is the box of feature i.
    static GridIndex build(std::span<const geo::GeoBounds> boxes);

    // The features entered in any cell the box covers, each once, ascending, so
    // that overlapping features are drawn in the same order every frame.
    std::vector<std::size_t> query(const geo::GeoBounds& box) const;

    // The features entered in one cell, ascending; row and column below 256.
    std::span<const std::size_t> cell(std::size_t row, std::size_t column) const;

    double cell_size() const { return m_cell_size; }

private:
    GridIndex() = default;

    // Row-major cell lists packed into one array: cell k holds
    // m_entries[m_cell_start[k] .. m_cell_start[k + 1]).
    std::vector<std::size_t> m_cell_start;
    std::vector<std::size_t> m_entries;
    std::size_t m_feature_count = 0;
    double m_cell_size = kCellSize;
};

}  // namespace varnek_core::map::spatial
