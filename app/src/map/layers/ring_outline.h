#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <span>

namespace varnek {

// Angles in radians as atan2(y, x) gives them on screen (y down), so they grow
// clockwise; `to` is past `from` and may pass 2π.
struct AngleSpan {
    double from = 0.0;
    double to = 0.0;
};

namespace ring_outline {

// The part of the annulus inner..outer about the origin that can show in
// `view`: the whole annulus (two contours, even-odd) when every piece of it
// meets the view, else one closed outline per run of pieces that do. Rings
// far larger than the view thus cost only the arcs crossing it.
QPainterPath visibleAnnulus(double inner, double outer, const QRectF& view);

// What visibleAnnulus covers within the view's rows, cut into strips across
// the rows, each a path whose rows of `rowHeight` hold at most `maxSpans`
// runs of the ring between them (two a row where the ring shows on both sides
// of its centre).
QList<QPainterPath> visibleAnnulusBatches(double inner, double outer, const QRectF& view,
                                          double rowHeight, int maxSpans);

// The annular sectors of `spans` between inner and outer that meet `view`,
// one closed outline each, gathered in order into paths that together cross
// at most `maxRows` rows of `rowHeight` (a taller sector gets a path alone).
QList<QPainterPath> visibleSectors(double inner, double outer, std::span<const AngleSpan> spans,
                                   const QRectF& view, double rowHeight, int maxRows);

}  // namespace ring_outline
}  // namespace varnek
