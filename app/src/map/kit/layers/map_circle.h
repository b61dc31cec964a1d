#pragma once

#include "models/lat_lng.h"

#include <QColor>
#include <QVariant>

namespace varnek {

// One dot of a circle layer: a screen-sized circle on a geographic point.
struct MapCircle {
    LatLng point{};
    double radius = 4.0;  // logical pixels
    QColor color = Qt::transparent;
    QColor borderColor = Qt::transparent;
    double borderStrokeWidth = 0.0;
    QVariant hitValue{};  // reported by hit tests; null is never reported
};

}  // namespace varnek
