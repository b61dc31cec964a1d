#pragma once

#include <QRectF>
#include <vector>

namespace varnek {

// The label boxes placed so far, filed under every 72 px screen cell they
// touch, so that a new box is tested only against its neighbours. The cells
// cover the area the labels are placed in; a box reaching past it is filed in
// the border cells, which only adds neighbours to test, never hides one.
class CityRectGrid {
public:
    static constexpr double kCellPx = 72.0;

    explicit CityRectGrid(const QRectF& area);

    // Whether the box shares area with a box already entered; boxes that only
    // touch along an edge do not.
    bool overlaps(const QRectF& box) const;
    void insert(const QRectF& box);

private:
    int columnAt(double x) const;
    int rowAt(double y) const;

    QRectF m_area;
    int m_columns;
    int m_rows;
    std::vector<std::vector<QRectF>> m_cells;
};

}  // namespace varnek
