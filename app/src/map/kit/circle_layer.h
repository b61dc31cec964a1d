#pragma once

#include "map/kit/map_circle.h"
#include "map/kit/map_layer.h"

#include <vector>

namespace varnek {

// Screen-sized dots; live unless told otherwise, since dots usually move with data.
class CircleLayer final : public MapLayer {
public:
    explicit CircleLayer(QList<MapCircle> circles, MapLayerCaching caching = MapLayerCaching::Live);

    void paint(QPainter& painter, const MapCamera& camera) const override;
    QList<QVariant> hitTest(const MapCamera& camera, const QPointF& screen) const override;

private:
    QList<MapCircle> m_circles;
    std::vector<QPointF> m_zoomZero;  // projected centres; NaN for points that are not finite
};

}  // namespace varnek
