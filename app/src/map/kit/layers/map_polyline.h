#pragma once

#include "map/kit/layers/dash_pattern.h"
#include "models/lat_lng.h"

#include <QColor>
#include <QList>
#include <QVariant>

#include <optional>

namespace varnek {

// One line of a polyline layer, in degrees; the width is in logical pixels.
struct MapPolyline {
    QList<LatLng> points{};
    QColor color = Qt::black;
    double strokeWidth = 1.0;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    QVariant hitValue{};                // reported by hit tests; null is never reported
    std::optional<DashPattern> dash{};  // none: a solid line
};

}  // namespace varnek
