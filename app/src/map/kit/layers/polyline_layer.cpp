/*
 * Draws lines from points projected once on construction and finds the lines near a screen point
 * by measuring the distance to their segments. Taps go through the same hit test, and the values
 * found are handed to onHit. Painting and hit testing both discard lines by their box before
 * placing every point on the screen.
 */
#include "map/kit/layers/polyline_layer.h"

#include "map/kit/projection/map_camera.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace varnek {
namespace {

// Clamping t keeps the nearest point on the segment. For a (0, 0), b (10, 0) and p (13, 4), t is
// 1.3, clamped to 1, so the distance is taken from b and is 5.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    // Two equal points have length 0; t stays 0 to avoid dividing by it, and the distance is that
    // to a.
    const double t = lengthSquared > 0.0
                         ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0)
                         : 0.0;
    const QPointF nearest = a + ab * t;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

}  // namespace

PolylineLayer::PolylineLayer(QList<MapPolyline> lines, PolylineLayerOptions options)
    : MapLayer(options.caching), m_lines(std::move(lines)), m_options(std::move(options)) {
    m_projected.reserve(m_lines.size());
    for (const MapPolyline& line : m_lines) {
        m_projected.emplace_back(line.points);
    }
}

void PolylineLayer::paint(QPainter& painter, const MapCamera& camera) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const MapPolyline& line = m_lines[i];
        const ProjectedRing& ring = m_projected[i];
        if (ring.size() < 2 ||
            !ring.touchesView(camera, m_options.cullingMargin + line.strokeWidth / 2.0)) {
            continue;
        }
        const QPolygonF points = ring.toScreen(camera);
        QPen pen(line.color, line.strokeWidth, Qt::SolidLine, line.cap, line.join);
        // The pattern depends on the line's length on the screen, so it is worked out anew for
        // each camera.
        if (line.dash) {
            pen.setDashPattern(
                wholeDashPattern(screenLength(points), *line.dash, line.strokeWidth));
        }
        painter.setPen(pen);
        painter.drawPolyline(points);
    }
}

QList<QVariant> PolylineLayer::hitTest(const MapCamera& camera, const QPointF& screen) const {
    QList<QVariant> values;
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        const MapPolyline& line = m_lines[i];
        const ProjectedRing& ring = m_projected[i];
        const double reach = std::max(m_options.minimumHitbox, line.strokeWidth / 2.0);
        // The box is widened by reach because a level line's box has no height and would otherwise
        // reject points beside it.
        if (line.hitValue.isNull() || ring.size() < 2 ||
            !screenRectOf(ring.bounds(), camera)
                 .adjusted(-reach, -reach, reach, reach)
                 .contains(screen)) {
            continue;
        }
        const QPolygonF points = ring.toScreen(camera);
        for (qsizetype p = 1; p < points.size(); ++p) {
            if (distanceToSegment(screen, points[p - 1], points[p]) <= reach) {
                values.append(line.hitValue);
                // One near segment is enough; going on could report the same line twice.
                break;
            }
        }
    }
    return values;
}

bool PolylineLayer::handlePointer(const MapPointerEvent& event, const MapCamera& camera) {
    if (event.type != MapPointerEvent::Type::Tap || !m_options.onHit) {
        return false;
    }
    QList<QVariant> values = hitTest(camera, event.screen);
    if (!values.isEmpty()) {
        m_options.onHit({std::move(values), event.screen});
    }
    // Even a hit returns false, so layers below and the map still get the tap.
    return false;
}

}  // namespace varnek
