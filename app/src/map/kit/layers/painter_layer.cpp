/*
 * Hands painting and the frame key to functions supplied by the owner, shielding the painter's
 * state around the drawing.
 */
#include "map/kit/layers/painter_layer.h"

#include <QPainter>

namespace varnek {

// The base class is initialised first, so it reads options.caching before options is moved from.
PainterLayer::PainterLayer(PaintFunction paint, PainterLayerOptions options)
    : MapLayer(options.caching), m_paint(std::move(paint)), m_options(std::move(options)) {}

void PainterLayer::paint(QPainter& painter, const MapCamera& camera) const {
    painter.save();
    m_paint(painter, camera);
    painter.restore();
}

std::optional<quint64> PainterLayer::frameKey(const MapCamera& camera) const {
    if (!m_options.frameKey) {
        return std::nullopt;
    }
    return m_options.frameKey(camera);
}

}  // namespace varnek
