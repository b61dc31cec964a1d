#pragma once

#include "map/kit/projection/lat_lng_bounds.h"
#include "models/lat_lng.h"

#include <QPointF>
#include <QSizeF>

namespace varnek {

class MapCrs;

// What the map shows: a copyable value with no behaviour beyond the maths of
// its coordinate system. Screen positions are logical pixels from the view's
// top-left corner; world pixels are at the camera's zoom from the world's
// north-west corner.
class MapCamera {
public:
    MapCamera();  // centre 0/0, zoom 0, empty, ratio 1, WrappingEpsg3857
    MapCamera(const LatLng& center, double zoom, const QSizeF& size, double pixelRatio = 1.0);

    const MapCrs& crs() const { return *m_crs; }
    const LatLng& center() const { return m_center; }
    double zoom() const { return m_zoom; }
    const QSizeF& size() const { return m_size; }
    double pixelRatio() const { return m_pixelRatio; }
    // Clamped to -180..180 / -90..90 for the world copies; computed once per camera.
    const LatLngBounds& visibleBounds() const { return m_visibleBounds; }

    MapCamera withCenterZoom(const LatLng& center, double zoom) const;
    MapCamera withSize(const QSizeF& size, double pixelRatio) const;
    MapCamera withVisibleBounds(const LatLngBounds& bounds) const;

    // Pixels across the whole world at this zoom.
    double worldWidth() const;
    QPointF project(const LatLng& point) const;
    LatLng unproject(const QPointF& worldPixel) const;
    // World pixel of the view's top-left corner.
    QPointF pixelOrigin() const { return m_pixelOrigin; }
    QPointF latLngToScreen(const LatLng& point) const { return project(point) - m_pixelOrigin; }
    LatLng screenToLatLng(const QPointF& screen) const { return unproject(screen + m_pixelOrigin); }

private:
    void derive();

    const MapCrs* m_crs;
    LatLng m_center{};
    double m_zoom = 0.0;
    QSizeF m_size{};
    double m_pixelRatio = 1.0;
    QPointF m_pixelOrigin{};
    LatLngBounds m_visibleBounds{};
};

}  // namespace varnek
