/*
 * Sorts feature boxes into a fixed grid of cells and finds the features that share a cell with a
 * query box. Building and querying both turn boxes into cells through covered_cells with the
 * index's own cell size, so they agree on which cells a box touches. The cell lists are packed
 * into one array and are not changed after build.
 */
#include "map/spatial.h"

#include <algorithm>
#include <cmath>

#include "num/saturate.h"

namespace varnek_core::map::spatial {

namespace {

constexpr std::size_t kCellCount = kGridSide * kGridSide;

std::int64_t raw_index(double cells) {
    // Flooring comes before the cast, which alone would round towards zero; positions west or
    // north of the grid then land in cell 0.
    return std::max<std::int64_t>(0, num::saturating_cast<std::int64_t>(std::floor(cells)));
}

template <class Visit>
void for_each_cell(const CellRange& range, Visit&& visit) {
    for (std::size_t row = range.first_row; row <= range.last_row; ++row) {
        for (std::size_t column = range.first_column; column <= range.last_column; ++column) {
            visit(row * kGridSide + column);
        }
    }
}

}  // namespace

std::int64_t raw_column(double lon, double cell_size) {
    return raw_index((lon + 180.0) / cell_size);
}

std::int64_t raw_row(double lat, double cell_size) {
    return raw_index((90.0 - lat) / cell_size);
}

std::size_t clamped(std::int64_t raw_index) {
    return static_cast<std::size_t>(std::min<std::int64_t>(raw_index, kGridSide - 1));
}

std::optional<CellRange> covered_cells(const geo::GeoBounds& box, double cell_size) {
    const std::size_t first_column = clamped(raw_column(box.min_lon, cell_size));
    const std::int64_t last_column_raw = raw_column(box.max_lon, cell_size);
    // Rows grow southwards, so the box's northern edge gives the first row.
    const std::size_t first_row = clamped(raw_row(box.max_lat, cell_size));
    const std::int64_t last_row_raw = raw_row(box.min_lat, cell_size);
    // Only the first ends are clamped before this test. Longitudes 10 to -10 give columns 135 and
    // 120, so nothing is covered; 200 to 190 give 255 and a raw 263, so the last column is.
    if (last_row_raw < static_cast<std::int64_t>(first_row) ||
        last_column_raw < static_cast<std::int64_t>(first_column)) {
        return std::nullopt;
    }
    return CellRange{first_row, clamped(last_row_raw), first_column, clamped(last_column_raw)};
}

GridIndex GridIndex::build(std::span<const geo::GeoBounds> boxes) {
    GridIndex index;
    index.m_feature_count = boxes.size();
    // A counting sort into one packed array: count each cell's entries, turn the
    // counts into running ends, then place the features from the last to the
    // first while moving each cell's end down to its start, so every cell lists
    // its features in ascending order.
    std::vector<std::size_t>& start = index.m_cell_start;
    // The extra slot is never counted into; after the summing it holds the total number of entries
    // and serves as the end of the last cell.
    start.assign(kCellCount + 1, 0);
    const auto for_each_entry = [&](std::size_t feature, auto&& visit) {
        if (const std::optional<CellRange> range =
                covered_cells(boxes[feature], index.m_cell_size)) {
            for_each_cell(*range, visit);
        }
    };
    for (std::size_t feature = 0; feature < boxes.size(); ++feature) {
        for_each_entry(feature, [&](std::size_t cell) { ++start[cell]; });
    }
    for (std::size_t cell = 1; cell <= kCellCount; ++cell) {
        // Counts 2, 0, 1 become ends 2, 2, 3; placing the features then lowers them to starts 0,
        // 2, 2, and the empty cell is left with equal bounds.
        start[cell] += start[cell - 1];
    }
    index.m_entries.resize(start[kCellCount]);
    for (std::size_t feature = boxes.size(); feature-- > 0;) {
        // This pass must visit exactly the cells counted above, or a cell's entries would run into
        // its neighbour's.
        for_each_entry(feature,
                       [&](std::size_t cell) { index.m_entries[--start[cell]] = feature; });
    }
    return index;
}

std::span<const std::size_t> GridIndex::cell(std::size_t row, std::size_t column) const {
    const std::size_t k = row * kGridSide + column;
    return std::span(m_entries).subspan(m_cell_start[k], m_cell_start[k + 1] - m_cell_start[k]);
}

std::vector<std::size_t> GridIndex::query(const geo::GeoBounds& box) const {
    std::vector<std::size_t> found;
    const std::optional<CellRange> range = covered_cells(box, m_cell_size);
    if (!range) {
        return found;
    }
    // A box spanning several cells is entered in each of them, so a feature can turn up more than
    // once.
    std::vector<bool> seen(m_feature_count, false);
    for_each_cell(*range, [&](std::size_t cell) {
        for (std::size_t k = m_cell_start[cell]; k < m_cell_start[cell + 1]; ++k) {
            const std::size_t feature = m_entries[k];
            if (!seen[feature]) {
                seen[feature] = true;
                found.push_back(feature);
            }
        }
    });
    // Features are found cell by cell: a cell listing 5 followed by one listing 2 gives 5, 2
    // before the sort.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace varnek_core::map::spatial
