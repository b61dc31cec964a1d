#pragma once

#include "models/lat_lng.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <vector>

namespace varnek {

class MapCamera;

// A line or ring projected once to world pixels at zoom 0, so a paint at any
// zoom is a multiply and a subtract per point. Points that are not finite are
// left out, never projected.
class ProjectedRing {
public:
    explicit ProjectedRing(const QList<LatLng>& points);

    bool isEmpty() const { return m_points.empty(); }
    int size() const { return static_cast<int>(m_points.size()); }
    // Bounding box at zoom 0.
    const QRectF& bounds() const { return m_bounds; }
    // Whether the box, inflated by margin screen pixels, reaches into the camera's view.
    bool touchesView(const MapCamera& camera, double margin) const;
    // Screen points under the camera.
    QPolygonF toScreen(const MapCamera& camera) const;

private:
    std::vector<QPointF> m_points;
    QRectF m_bounds;
};

// Screen rectangle of a zoom-0 box under the camera.
QRectF screenRectOf(const QRectF& zoomZeroBox, const MapCamera& camera);

}  // namespace varnek
