/*
 * Paints pictures stretched over their geographic boxes, all at one opacity. Box edges are put in
 * order once at construction, and painting then projects two opposite corners of each box to get
 * its screen rectangle.
 */
#include "map/kit/layers/image_overlay_layer.h"

#include "map/kit/projection/map_camera.h"
#include "theme/banded_fill.h"

#include <QPainter>

#include <algorithm>

namespace varnek {

ImageOverlayLayer::ImageOverlayLayer(QList<MapOverlayImage> images, double opacity)
    : MapLayer(MapLayerCaching::Live),
      m_images(std::move(images)),
      m_opacity(std::clamp(opacity, 0.0, 1.0)) {
    for (MapOverlayImage& image : m_images) {
        image.bounds = ordered(image.bounds);
    }
}

LatLngBounds ImageOverlayLayer::ordered(const LatLngBounds& bounds) {
    // South 45 and north 30 become 30 and 45.
    return {std::min(bounds.south, bounds.north), std::min(bounds.west, bounds.east),
            std::max(bounds.south, bounds.north), std::max(bounds.west, bounds.east)};
}

void ImageOverlayLayer::paint(QPainter& painter, const MapCamera& camera) const {
    if (m_opacity <= 0.0) {
        return;
    }
    painter.setOpacity(m_opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF view(QPointF(0.0, 0.0), camera.size());
    for (const MapOverlayImage& overlay : m_images) {
        const LatLngBounds& box = overlay.bounds;
        const QPointF southWest = camera.latLngToScreen({box.south, box.west});
        const QPointF northEast = camera.latLngToScreen({box.north, box.east});
        // Screen y grows downwards, so the rectangle from south-west to north-east has a negative
        // height. Without normalized() it would count as empty and the picture would be skipped
        // below.
        const QRectF target = QRectF(southWest, northEast).normalized();
        if (overlay.image.isNull() || target.isEmpty() || !target.intersects(view)) {
            continue;
        }
        drawImageStretched(painter, target, overlay.image);
    }
}

}  // namespace varnek
