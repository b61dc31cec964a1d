#pragma once

#include "map/kit/layers/dot_sprites.h"
#include "map/kit/layers/map_circle.h"
#include "map/kit/layers/map_layer.h"

#include <memory>
#include <vector>

namespace varnek {

// Screen-sized dots; live unless told otherwise, since dots usually move with data.
// Every dot is a copy of its look's sprite: thousands of dots a frame cost
// image copies, not thousands of antialiased ellipse outlines. A view that
// makes a new layer at every camera change passes the sprites on, so the
// looks are not drawn again each time.
class CircleLayer final : public MapLayer {
public:
    explicit CircleLayer(QList<MapCircle> circles, MapLayerCaching caching = MapLayerCaching::Live,
                         std::shared_ptr<DotSprites> sprites = std::make_shared<DotSprites>());

    void paint(QPainter& painter, const MapCamera& camera) const override;
    // While the zoom moves, every frame would bring each look a new radius and
    // so a new sprite: radii are drawn to the nearest quarter of a device pixel.
    void paintWhileZooming(QPainter& painter, const MapCamera& camera) const override;
    QList<QVariant> hitTest(const MapCamera& camera, const QPointF& screen) const override;
    // Sprites land on the device pixel under their centres, wherever the view begins.
    bool isAnchoredToMap() const override { return true; }

private:
    void paintDots(QPainter& painter, const MapCamera& camera, bool zooming) const;

    QList<MapCircle> m_circles;
    std::shared_ptr<DotSprites> m_sprites;
    std::vector<QPointF> m_zoomZero;  // projected centres; NaN for points that are not finite
};

}  // namespace varnek
