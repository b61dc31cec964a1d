/*
 * Derives the world-pixel origin and the latitude/longitude bounds of a view from its centre, zoom
 * and size, through the coordinate system it points to. Both results are stored, so anything that
 * changes one of those inputs must run derive() again before the camera is read. The with...
 * methods do this on a copy and leave the original untouched.
 */
#include "map/kit/projection/map_camera.h"

#include "map/kit/projection/map_crs.h"

#include <algorithm>

namespace varnek {

MapCamera::MapCamera() : m_crs(&WrappingEpsg3857::instance()) {
    derive();
}

MapCamera::MapCamera(const LatLng& center, double zoom, const QSizeF& size, double pixelRatio)
    : m_crs(&WrappingEpsg3857::instance()),
      m_center(center),
      m_zoom(zoom),
      m_size(size),
      m_pixelRatio(pixelRatio) {
    derive();
}

MapCamera MapCamera::withCenterZoom(const LatLng& center, double zoom) const {
    MapCamera copy = *this;
    copy.m_center = center;
    copy.m_zoom = zoom;
    copy.derive();
    return copy;
}

MapCamera MapCamera::withSize(const QSizeF& size, double pixelRatio) const {
    MapCamera copy = *this;
    copy.m_size = size;
    copy.m_pixelRatio = pixelRatio;
    copy.derive();
    return copy;
}

// Skips derive(), which would overwrite the given bounds; a later withCenterZoom or withSize on
// the result replaces them for the same reason.
MapCamera MapCamera::withVisibleBounds(const LatLngBounds& bounds) const {
    MapCamera copy = *this;
    copy.m_visibleBounds = bounds;
    return copy;
}

double MapCamera::worldWidth() const {
    return MapCrs::scale(m_zoom);
}

QPointF MapCamera::project(const LatLng& point) const {
    return m_crs->latLngToPixel(point, m_zoom);
}

LatLng MapCamera::unproject(const QPointF& worldPixel) const {
    return m_crs->pixelToLatLng(worldPixel, m_zoom);
}

void MapCamera::derive() {
    m_pixelOrigin = project(m_center) - QPointF(m_size.width() / 2.0, m_size.height() / 2.0);
    // Screen y grows southward, so the south-west corner lies a full view height below the origin,
    // which must already be set here.
    const LatLng southWest = unproject(m_pixelOrigin + QPointF(0.0, m_size.height()));
    const LatLng northEast = unproject(m_pixelOrigin + QPointF(m_size.width(), 0.0));
    m_visibleBounds = {std::clamp(southWest.latitude, -90.0, 90.0),
                       std::clamp(southWest.longitude, -180.0, 180.0),
                       std::clamp(northEast.latitude, -90.0, 90.0),
                       std::clamp(northEast.longitude, -180.0, 180.0)};
}

}  // namespace varnek
