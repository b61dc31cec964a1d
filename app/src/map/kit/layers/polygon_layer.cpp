/*
 * Projects the rings once on construction, then places them on the screen for each paint or hit
 * test. Painting first drops polygons out of view, fills the rest with their holes cut out, and
 * strokes only the border close to the view. Hit testing uses the same path as the fill, so a hole
 * is a miss for the polygon around it.
 */
#include "map/kit/layers/polygon_layer.h"

#include "map/kit/layers/ring_border.h"
#include "map/kit/projection/map_camera.h"

#include <QPainter>
#include <QPainterPath>

namespace varnek {

PolygonLayer::PolygonLayer(QList<MapPolygon> polygons, MapLayerCaching caching)
    : MapLayer(caching), m_polygons(std::move(polygons)) {
    m_shapes.reserve(m_polygons.size());
    for (const MapPolygon& polygon : m_polygons) {
        Shape shape{ProjectedRing(polygon.points), {}};
        for (const QList<LatLng>& hole : polygon.holes) {
            shape.holes.emplace_back(hole);
        }
        m_shapes.push_back(std::move(shape));
    }
}

PolygonLayer::ScreenShape PolygonLayer::screenOf(const Shape& shape, const MapCamera& camera) {
    ScreenShape screen{shape.outer.toScreen(camera), {}};
    for (const ProjectedRing& hole : shape.holes) {
        if (hole.size() >= 3) {
            screen.holes.append(hole.toScreen(camera));
        }
    }
    return screen;
}

QPainterPath PolygonLayer::ScreenShape::path() const {
    QPainterPath path;
    // Odd-even makes holes work whichever way their rings turn: a point in a hole lies within two
    // rings, an even count, and stays unfilled.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(outer);
    path.closeSubpath();
    for (const QPolygonF& hole : holes) {
        path.addPolygon(hole);
        path.closeSubpath();
    }
    return path;
}

void PolygonLayer::paint(QPainter& painter, const MapCamera& camera) const {
    painter.setRenderHint(QPainter::Antialiasing);
    for (qsizetype i = 0; i < m_polygons.size(); ++i) {
        const MapPolygon& style = m_polygons[i];
        const Shape& shape = m_shapes[i];
        // An invisible border counts as width 0, so it neither widens the culling margin nor gets
        // stroked.
        const double border = style.borderColor.alpha() > 0 ? style.borderStrokeWidth : 0.0;
        // Half the border lies outside the ring, so a polygon just beyond the view can still show;
        // the extra pixel leaves room for antialiasing.
        if (shape.outer.size() < 3 || !shape.outer.touchesView(camera, border + 1.0)) {
            continue;
        }
        const ScreenShape screen = screenOf(shape, camera);
        if (style.color.alpha() > 0) {
            painter.fillPath(screen.path(), style.color);
        }
        if (border <= 0.0) {
            continue;
        }
        // Only the border near the view is stroked: a tile of a continent
        // strokes its own stretch of coast, not the whole continent's.
        const QRectF reach = QRectF(QPointF(0.0, 0.0), camera.size())
                                 .adjusted(-border - 1.0, -border - 1.0, border + 1.0, border + 1.0);
        // With a border of 4 and a 256 by 256 view, reach runs from -5 to 261 on both axes. That
        // margin of 5 exceeds the pen's half width of 2, as addPartsWithin needs.
        QPainterPath outline;
        ring_border::addPartsWithin(outline, screen.outer, reach);
        if (!style.disableHolesBorder) {
            for (const QPolygonF& hole : screen.holes) {
                ring_border::addPartsWithin(outline, hole, reach);
            }
        }
        painter.strokePath(outline,
                           QPen(style.borderColor, border, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
    }
}

QList<QVariant> PolygonLayer::hitTest(const MapCamera& camera, const QPointF& screen) const {
    QList<QVariant> values;
    for (qsizetype i = m_polygons.size() - 1; i >= 0; --i) {
        const Shape& shape = m_shapes[i];
        // The box test is cheap and spares most misses the projection of all the rings. It takes
        // the ring without its border, so a point on the border's outer half is no hit.
        if (m_polygons[i].hitValue.isNull() || shape.outer.size() < 3 ||
            !screenRectOf(shape.outer.bounds(), camera).contains(screen)) {
            continue;
        }
        if (screenOf(shape, camera).path().contains(screen)) {
            values.append(m_polygons[i].hitValue);
        }
    }
    return values;
}

}  // namespace varnek
