/*
 * Sorts polygons into cells of one degree by their boxes, so that a lookup reads a single slice of
 * an index array. The constructor first finds the common extent, which fixes the origin and the
 * size of the grid, then counts the entries per cell, turns the counts into start offsets and
 * fills in the indices. cellsOf measures from that origin, so it may be used only once the extent
 * is set.
 */
#include "geo_names/polygon_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "geo_names/geo_polygon.h"

namespace varnek {

namespace {

// The limits also bound the table: at most 721 columns by 181 rows, however far a box reaches.
constexpr double kMinLon = -360.0;
constexpr double kMaxLon = 360.0;
constexpr double kMinLat = -90.0;
constexpr double kMaxLat = 90.0;

// A polygon's box cut to the covered range; none when nothing of it is left (a polygon whose
// outer ring has no points has an empty box).
struct Box {
    double minLon;
    double maxLon;
    double minLat;
    double maxLat;
};

std::optional<Box> coveredBox(const GeoPolygon& polygon) {
    const Box box{std::max(polygon.minLon(), kMinLon), std::min(polygon.maxLon(), kMaxLon),
                  std::max(polygon.minLat(), kMinLat), std::min(polygon.maxLat(), kMaxLat)};
    // Written as a negation so that a NaN bound, for which every comparison is false, also counts
    // as no box.
    if (!(box.minLon <= box.maxLon && box.minLat <= box.maxLat)) {
        return std::nullopt;
    }
    return box;
}

// Whole degrees from the origin: the same rounding for boxes and points, so a point inside a
// box lands in one of the box's cells.
double cellFrom(double value, double origin) {
    return std::floor(value - origin);
}

}  // namespace

PolygonGrid::PolygonGrid(const std::vector<const GeoPolygon*>& polygons) : m_all(polygons.size()) {
    // Filled before the early return below, because lookups outside the range need it even when no
    // box is covered.
    std::iota(m_all.begin(), m_all.end(), 0);
    std::optional<Box> extent;
    for (const GeoPolygon* polygon : polygons) {
        if (const std::optional<Box> box = coveredBox(*polygon)) {
            extent = extent ? Box{std::min(extent->minLon, box->minLon),
                                  std::max(extent->maxLon, box->maxLon),
                                  std::min(extent->minLat, box->minLat),
                                  std::max(extent->maxLat, box->maxLat)}
                            : *box;
        }
    }
    // Columns and rows stay 0, so a lookup within the range finds no candidates.
    if (!extent) {
        return;
    }
    m_minLon = extent->minLon;
    m_minLat = extent->minLat;
    // An extent from 120.5 to 123.2 gives floor(2.7) = 2, the last column, and thus 3 columns.
    m_columns = int(cellFrom(extent->maxLon, m_minLon)) + 1;
    m_rows = int(cellFrom(extent->maxLat, m_minLat)) + 1;
    const auto eachCell = [this](const Cells& cells, auto visit) {
        for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
            for (int column = cells.firstColumn; column <= cells.lastColumn; ++column) {
                visit(std::size_t(row) * std::size_t(m_columns) + std::size_t(column));
            }
        }
    };
    // Counted first, then filled in the list's order, so each cell's indices ascend.
    std::vector<int> counts(std::size_t(m_columns) * std::size_t(m_rows), 0);
    for (const GeoPolygon* polygon : polygons) {
        if (const std::optional<Cells> cells = cellsOf(*polygon)) {
            eachCell(*cells, [&counts](std::size_t cell) { ++counts[cell]; });
        }
    }
    m_starts.assign(counts.size() + 1, 0);
    for (std::size_t cell = 0; cell < counts.size(); ++cell) {
        // Running sums: counts of 2, 0 and 3 give the starts 0, 2, 2 and 5, and a cell's entries
        // end where the next cell's begin.
        m_starts[cell + 1] = m_starts[cell] + counts[cell];
    }
    m_indices.resize(std::size_t(m_starts.back()));
    // The next free place of each cell. It is a copy because filling moves it on, while m_starts
    // must keep the beginnings.
    std::vector<int> next(m_starts.begin(), m_starts.end() - 1);
    for (std::size_t index = 0; index < polygons.size(); ++index) {
        if (const std::optional<Cells> cells = cellsOf(*polygons[index])) {
            eachCell(*cells, [this, &next, index](std::size_t cell) {
                m_indices[std::size_t(next[cell]++)] = int(index);
            });
        }
    }
}

std::optional<PolygonGrid::Cells> PolygonGrid::cellsOf(const GeoPolygon& polygon) const {
    const std::optional<Box> box = coveredBox(polygon);
    if (!box) {
        return std::nullopt;
    }
    return Cells{int(cellFrom(box->minLon, m_minLon)), int(cellFrom(box->maxLon, m_minLon)),
                 int(cellFrom(box->minLat, m_minLat)), int(cellFrom(box->maxLat, m_minLat))};
}

std::span<const int> PolygonGrid::candidates(double lon, double lat) const {
    // A NaN coordinate fails this test as well and gets the full list.
    if (!(lon >= kMinLon && lon <= kMaxLon && lat >= kMinLat && lat <= kMaxLat)) {
        return m_all;
    }
    const double column = cellFrom(lon, m_minLon);
    const double row = cellFrom(lat, m_minLat);
    // Checked while still doubles, since converting a negative one to std::size_t would be
    // undefined.
    if (column < 0.0 || row < 0.0 || column >= double(m_columns) || row >= double(m_rows)) {
        return {};
    }
    const std::size_t cell = std::size_t(row) * std::size_t(m_columns) + std::size_t(column);
    // The span looks into the grid's own storage, so it must not outlive the grid. Equal starts
    // give an empty one.
    return std::span<const int>(m_indices).subspan(
        std::size_t(m_starts[cell]), std::size_t(m_starts[cell + 1] - m_starts[cell]));
}

}  // namespace varnek
