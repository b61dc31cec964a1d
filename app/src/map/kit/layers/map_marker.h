#pragma once

#include "models/lat_lng.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace varnek {

// A fixed-size picture centred on a point, never turned with the map.
struct MapMarker {
    LatLng point{};
    QSizeF size{};
    // Paints the marker into its screen box (logical pixels).
    std::function<void(QPainter&, const QRectF&)> paint{};
    QString tooltip{};              // shown on hover; empty shows none
    QString label{};                // read by assistive technology; empty falls back to the tooltip
    std::function<void()> onTap{};  // set makes the marker tappable: a tap on it stops there
};

}  // namespace varnek
