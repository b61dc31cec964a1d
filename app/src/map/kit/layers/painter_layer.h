#pragma once

#include "map/kit/layers/map_layer.h"

#include <functional>

namespace varnek {

struct PainterLayerOptions {
    MapLayerCaching caching = MapLayerCaching::Live;
    // True while the drawing moves; the map then paints frames.
    std::function<bool()> animating{};
    // The drawing's key under the camera (see MapLayer::frameKey); unset when every frame differs.
    std::function<quint64(const MapCamera&)> frameKey{};
    // The function draws anchored to the map (see MapLayer::isAnchoredToMap).
    bool anchoredToMap = false;
    QStringList labels{};
};

// A layer drawn by a function of the painter and the copy's camera.
class PainterLayer final : public MapLayer {
public:
    using PaintFunction = std::function<void(QPainter&, const MapCamera&)>;

    explicit PainterLayer(PaintFunction paint, PainterLayerOptions options = {});

    void paint(QPainter& painter, const MapCamera& camera) const override;
    QStringList accessibleLabels() const override { return m_options.labels; }
    bool isAnimating() const override { return m_options.animating && m_options.animating(); }
    std::optional<quint64> frameKey(const MapCamera& camera) const override;
    bool isAnchoredToMap() const override { return m_options.anchoredToMap; }

private:
    PaintFunction m_paint;
    PainterLayerOptions m_options;
};

}  // namespace varnek
