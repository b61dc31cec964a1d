#pragma once

#include "models/lat_lng.h"

#include <QColor>
#include <QList>
#include <QVariant>

namespace varnek {

// One polygon of a polygon layer: an outer ring and its holes, in degrees. Rings
// need not repeat their first point. Widths are in logical pixels.
struct MapPolygon {
    QList<LatLng> points{};
    QList<QList<LatLng>> holes{};
    QColor color = Qt::transparent;  // fill; transparent draws no fill
    QColor borderColor = Qt::transparent;
    double borderStrokeWidth = 0.0;   // 0 draws no border
    bool disableHolesBorder = false;  // true strokes the outer ring only
    QVariant hitValue{};              // reported by hit tests; null is never reported
};

}  // namespace varnek
