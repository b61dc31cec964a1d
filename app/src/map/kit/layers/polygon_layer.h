#pragma once

#include "map/kit/layers/map_layer.h"
#include "map/kit/layers/map_polygon.h"
#include "map/kit/projection/projected_ring.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>

#include <vector>

namespace varnek {

// Filled polygons with holes and borders; cached unless told otherwise.
class PolygonLayer final : public MapLayer {
public:
    explicit PolygonLayer(QList<MapPolygon> polygons,
                          MapLayerCaching caching = MapLayerCaching::Cached);

    void paint(QPainter& painter, const MapCamera& camera) const override;
    QList<QVariant> hitTest(const MapCamera& camera, const QPointF& screen) const override;
    // Borders are stroked in parts, but the parts give the whole border's pixels in the view.
    bool isAnchoredToMap() const override { return true; }

private:
    struct Shape {
        ProjectedRing outer;
        std::vector<ProjectedRing> holes;
    };
    // A shape projected once for the screen, its holes of three points or more.
    struct ScreenShape {
        QPolygonF outer;
        QList<QPolygonF> holes;
        QPainterPath path() const;  // the holes cut out
    };
    static ScreenShape screenOf(const Shape& shape, const MapCamera& camera);

    QList<MapPolygon> m_polygons;
    std::vector<Shape> m_shapes;  // same order as m_polygons
};

}  // namespace varnek
