#include "map/kit/widget/map_controller.h"

#include "map/kit/projection/map_crs.h"

#include <algorithm>
#include <cmath>

namespace varnek {

MapController::MapController(const MapCamera& initial, double minZoom, double maxZoom,
                             QObject* parent)
    : QObject(parent), m_camera(initial), m_minZoom(minZoom), m_maxZoom(maxZoom) {}

void MapController::move(const LatLng& center, double zoom) {
    apply(m_camera.withCenterZoom(center, std::clamp(zoom, m_minZoom, m_maxZoom)), false);
}

void MapController::moveByGesture(const LatLng& center, double zoom) {
    apply(m_camera.withCenterZoom(center, std::clamp(zoom, m_minZoom, m_maxZoom)), true);
}

void MapController::setViewSize(const QSizeF& size, double pixelRatio) {
    if (size == m_camera.size() && pixelRatio == m_camera.pixelRatio()) {
        return;
    }
    apply(m_camera.withSize(size, pixelRatio), false);
}

void MapController::fitBounds(const LatLngBounds& bounds, const MapFitOptions& options) {
    const QMarginsF& pad = options.padding;
    const double width = std::max(m_camera.size().width() - pad.left() - pad.right(), 1.0);
    const double height = std::max(m_camera.size().height() - pad.top() - pad.bottom(), 1.0);
    const MapCrs& crs = m_camera.crs();
    const QPointF southWest = crs.latLngToPixel({bounds.south, bounds.west}, 0.0);
    const QPointF northEast = crs.latLngToPixel({bounds.north, bounds.east}, 0.0);
    const double dx = std::abs(northEast.x() - southWest.x());
    const double dy = std::abs(northEast.y() - southWest.y());
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        return;
    }
    const double lowest = std::max(options.minZoom, m_minZoom);
    const double highest = std::min(options.maxZoom.value_or(m_maxZoom), m_maxZoom);
    // A box of no size fits at any zoom: it goes to the highest one allowed.
    double zoom = std::log2(std::min(width / dx, height / dy));
    zoom = std::clamp(std::isnan(zoom) ? highest : zoom, lowest, std::max(lowest, highest));
    if (options.forceIntegerZoom) {
        zoom = std::max(std::floor(zoom), std::ceil(lowest));
    }
    const QPointF middle = (southWest + northEast) / 2.0 * std::exp2(zoom);  // zoom 0 to zoom
    const QPointF shift((pad.right() - pad.left()) / 2.0, (pad.bottom() - pad.top()) / 2.0);
    move(crs.pixelToLatLng(middle + shift, zoom), zoom);
}

void MapController::apply(const MapCamera& next, bool hasGesture) {
    m_camera = next;
    Q_EMIT cameraChanged(m_camera, hasGesture);
}

}  // namespace varnek
