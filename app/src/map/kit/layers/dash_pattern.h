#pragma once

#include <QList>
#include <QPolygonF>

namespace varnek {

// A dashed line's rhythm in logical pixels.
struct DashPattern {
    double dash = 8.0;
    double gap = 6.0;
};

// The pen dash pattern (in units of the stroke width, as QPen wants it) that draws a line of
// the given screen length with the pattern stretched or squeezed just enough for the line to
// end on a whole dash, so a forecast track never stops in a gap or a stub.
QList<qreal> wholeDashPattern(double length, DashPattern pattern, double strokeWidth);

// The length of a polyline on screen.
double screenLength(const QPolygonF& points);

}  // namespace varnek
