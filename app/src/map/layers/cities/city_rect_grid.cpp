/*
 * Tests a new label box only against the boxes filed in the grid cells it touches, not against all
 * of them. The constructor lays 72 px cells over the area; insert copies a box into each cell of
 * its range and overlaps walks the range found in the same way, so two boxes that share area
 * always meet in at least one cell.
 */
#include "map/layers/cities/city_rect_grid.h"

#include <algorithm>
#include <cmath>

namespace varnek {
namespace {

// Strict comparisons: boxes spanning 0 to 72 and 72 to 100 share a column yet do not overlap.
bool cityBoxesShareArea(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

// Rounds up so that a part cell gets a column of its own: 800 px gives 12. At least 1, which keeps
// the upper limit count - 1 in cityGridClamped from going below 0.
int cityGridCount(double extent) {
    return std::max(1, static_cast<int>(std::ceil(extent / CityRectGrid::kCellPx)));
}

// Clamped while still a double, so a far offset cannot overflow the int; -10 px floors to -1 and
// lands in cell 0.
int cityGridClamped(double offset, int count) {
    const double index = std::floor(offset / CityRectGrid::kCellPx);
    return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(count - 1)));
}

}  // namespace

CityRectGrid::CityRectGrid(const QRectF& area)
    : m_area(area),
      m_columns(cityGridCount(area.width())),
      m_rows(cityGridCount(area.height())),
      m_cells(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows)) {}

int CityRectGrid::columnAt(double x) const {
    return cityGridClamped(x - m_area.left(), m_columns);
}

int CityRectGrid::rowAt(double y) const {
    return cityGridClamped(y - m_area.top(), m_rows);
}

bool CityRectGrid::overlaps(const QRectF& box) const {
    const int lastColumn = columnAt(box.right());
    const int lastRow = rowAt(box.bottom());
    for (int row = rowAt(box.top()); row <= lastRow; ++row) {
        for (int column = columnAt(box.left()); column <= lastColumn; ++column) {
            for (const QRectF& other :
                 m_cells[static_cast<std::size_t>(row * m_columns + column)]) {
                if (cityBoxesShareArea(box, other)) {
                    return true;
                }
            }
        }
    }
    return false;
}

void CityRectGrid::insert(const QRectF& box) {
    const int lastColumn = columnAt(box.right());
    const int lastRow = rowAt(box.bottom());
    for (int row = rowAt(box.top()); row <= lastRow; ++row) {
        for (int column = columnAt(box.left()); column <= lastColumn; ++column) {
            m_cells[static_cast<std::size_t>(row * m_columns + column)].push_back(box);
        }
    }
}

}  // namespace varnek
