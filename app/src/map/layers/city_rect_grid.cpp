/*
 * Keeps placed label boxes in a hash of 72 px cells that has no outer bounds and grows as boxes
 * are inserted. Both insert and overlaps get their cells from forEachCell, so boxes that share
 * area are sure to meet in a common cell.
 */
#include "map/layers/city_rect_grid.h"

#include <cmath>

namespace varnek {
namespace {

bool cityBoxesShareArea(const QRectF& a, const QRectF& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
           b.top() < a.bottom();
}

// Floor, not truncation: -10 px belongs to cell -1 and 10 px to cell 0.
qint64 cityGridIndex(double pixels) {
    return static_cast<qint64>(std::floor(pixels / CityRectGrid::kCellPx));
}

}  // namespace

template <class Visit>
void CityRectGrid::forEachCell(const QRectF& box, Visit visit) {
    const qint64 lastColumn = cityGridIndex(box.right());
    const qint64 lastRow = cityGridIndex(box.bottom());
    for (qint64 column = cityGridIndex(box.left()); column <= lastColumn; ++column) {
        for (qint64 row = cityGridIndex(box.top()); row <= lastRow; ++row) {
            visit(QPair<qint64, qint64>(column, row));
        }
    }
}

bool CityRectGrid::overlaps(const QRectF& box) const {
    bool found = false;
    forEachCell(box, [&](const QPair<qint64, qint64>& cell) {
        // The walk cannot be stopped from inside the visitor, so the cells after a hit are only
        // skipped.
        if (found) {
            return;
        }
        const auto placed = m_cells.constFind(cell);
        if (placed == m_cells.constEnd()) {
            return;
        }
        for (const QRectF& other : *placed) {
            if (cityBoxesShareArea(box, other)) {
                found = true;
                return;
            }
        }
    });
    return found;
}

void CityRectGrid::insert(const QRectF& box) {
    // The first box in a cell creates its list.
    forEachCell(box, [&](const QPair<qint64, qint64>& cell) { m_cells[cell].append(box); });
}

}  // namespace varnek
