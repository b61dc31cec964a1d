/*
 * Draws markers in list order and answers pointer and tooltip queries by walking the same list
 * backwards, so the marker seen on top wins. Painting and hit testing share one screen box per
 * marker, computed anew from the camera, so the two agree under the same view. The box decides a
 * hit, not the pixels painted inside it.
 */
#include "map/kit/layers/marker_layer.h"

#include "map/kit/projection/map_camera.h"

#include <QPainter>

#include <cmath>

namespace varnek {

MarkerLayer::MarkerLayer(QList<MapMarker> markers)
    : MapLayer(MapLayerCaching::Live), m_markers(std::move(markers)) {}

QRectF MarkerLayer::boxOf(const MapMarker& marker, const MapCamera& camera) const {
    // A point that is not finite gives an empty box, which is neither painted nor hit.
    if (!std::isfinite(marker.point.latitude) || !std::isfinite(marker.point.longitude)) {
        return {};
    }
    const QPointF centre = camera.latLngToScreen(marker.point);
    // A 20 by 10 marker centred at (100, 50) spans (90, 45) to (110, 55).
    return QRectF(centre.x() - marker.size.width() / 2.0, centre.y() - marker.size.height() / 2.0,
                  marker.size.width(), marker.size.height());
}

void MarkerLayer::paint(QPainter& painter, const MapCamera& camera) const {
    const QRectF view(QPointF(0.0, 0.0), camera.size());
    for (const MapMarker& marker : m_markers) {
        const QRectF box = boxOf(marker, camera);
        if (!marker.paint || box.isEmpty() || !box.intersects(view)) {
            continue;
        }
        // Keeps a pen or transform set by one marker from reaching the next.
        painter.save();
        marker.paint(painter, box);
        painter.restore();
    }
}

qsizetype MarkerLayer::topmostAt(const MapCamera& camera, const QPointF& screen,
                                 bool tappableOnly) const {
    for (qsizetype i = m_markers.size() - 1; i >= 0; --i) {
        if (tappableOnly && !m_markers[i].onTap) {
            continue;
        }
        if (boxOf(m_markers[i], camera).contains(screen)) {
            return i;
        }
    }
    return -1;
}

bool MarkerLayer::handlePointer(const MapPointerEvent& event, const MapCamera& camera) {
    if (event.type == MapPointerEvent::Type::Hover) {
        return false;
    }
    // Markers without onTap are passed over, so they do not shield a tappable one beneath.
    const qsizetype index = topmostAt(camera, event.screen, true);
    if (index < 0) {
        return false;
    }
    if (event.type == MapPointerEvent::Type::Tap) {
        // Copied first: the callback may rebuild the map and replace this layer.
        const std::function<void()> onTap = m_markers[index].onTap;
        onTap();
    }
    // Down, Up and Cancel over a tappable marker are kept from what lies below too, not just the
    // tap.
    return true;
}

QString MarkerLayer::tooltipAt(const MapCamera& camera, const QPointF& screen) const {
    const qsizetype index = topmostAt(camera, screen, false);
    // A top marker with an empty tooltip hides the tooltip of one under it.
    return index < 0 ? QString() : m_markers[index].tooltip;
}

QStringList MarkerLayer::accessibleLabels() const {
    QStringList labels;
    for (const MapMarker& marker : m_markers) {
        const QString& label = marker.label.isEmpty() ? marker.tooltip : marker.label;
        if (!label.isEmpty()) {
            labels.append(label);
        }
    }
    return labels;
}

}  // namespace varnek
