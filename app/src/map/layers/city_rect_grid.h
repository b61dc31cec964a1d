#pragma once

#include <QHash>
#include <QList>
#include <QRectF>

namespace varnek {

// The label boxes placed so far, filed under every 72 px screen cell they
// touch, so that a new box is tested only against its neighbours.
class CityRectGrid {
public:
    static constexpr double kCellPx = 72.0;

    // Whether the box shares area with a box already entered; boxes that only
    // touch along an edge do not.
    bool overlaps(const QRectF& box) const;
    void insert(const QRectF& box);

private:
    template <class Visit>
    static void forEachCell(const QRectF& box, Visit visit);

    QHash<QPair<qint64, qint64>, QList<QRectF>> m_cells;
};

}  // namespace varnek
