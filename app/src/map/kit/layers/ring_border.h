#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

namespace varnek::ring_border {

// Adds to the path the parts of the closed ring's border that can reach into
// the rectangle: each run of segments whose box meets it, widened by one
// segment at each end, as an open subpath. A ring whose segments all meet it
// is added whole and closed. Stroked with a pen no wider than
// twice the rectangle's margin around the area drawn, the parts give the
// same pixels there as the whole ring, while the stroker's work and memory
// follow the area instead of the ring.
void addPartsWithin(QPainterPath& path, const QPolygonF& ring, const QRectF& reach);

}  // namespace varnek::ring_border
