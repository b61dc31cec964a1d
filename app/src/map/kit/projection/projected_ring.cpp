/*
 * Projects a list of points once at zoom 0 and afterwards only scales and shifts the results to a
 * camera's screen. The constructor collects the points and their box together; touchesView tests
 * that box alone, so a caller can rule out a ring before toScreen goes through its points.
 */
#include "map/kit/projection/projected_ring.h"

#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/map_crs.h"

#include <algorithm>
#include <cmath>

namespace varnek {
namespace {

constexpr double kZoomZeroWidth = 256.0;

}  // namespace

ProjectedRing::ProjectedRing(const QList<LatLng>& points) {
    m_points.reserve(points.size());
    const MapCrs& crs = WrappingEpsg3857::instance();
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    for (const LatLng& point : points) {
        // A skipped point leaves no gap: its neighbours become adjacent, and size() counts only
        // the points kept.
        if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude)) {
            continue;
        }
        const QPointF p = crs.latLngToPixel(point, 0.0);
        // The box starts from the first kept point, since starting from the zeros would stretch it
        // to the world's north-west corner. With no kept point it stays a zero-size box there.
        if (m_points.empty()) {
            left = right = p.x();
            top = bottom = p.y();
        } else {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        m_points.push_back(p);
    }
    m_bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool ProjectedRing::touchesView(const MapCamera& camera, double margin) const {
    const QRectF box = screenRectOf(m_bounds, camera);
    // Inclusive comparisons let a box of zero width or height count, such as that of a straight
    // horizontal line, which QRectF::intersects would reject.
    return box.right() >= -margin && box.left() <= camera.size().width() + margin &&
           box.bottom() >= -margin && box.top() <= camera.size().height() + margin;
}

QPolygonF ProjectedRing::toScreen(const MapCamera& camera) const {
    // This is 2 to the power of the zoom: at zoom 3 the world is 2048 pixels wide, so the factor
    // is 8.
    const double factor = camera.worldWidth() / kZoomZeroWidth;
    const QPointF origin = camera.pixelOrigin();
    QPolygonF screen;
    screen.reserve(size());
    for (const QPointF& p : m_points) {
        screen.append(p * factor - origin);
    }
    return screen;
}

QRectF screenRectOf(const QRectF& zoomZeroBox, const MapCamera& camera) {
    const double factor = camera.worldWidth() / kZoomZeroWidth;
    const QPointF origin = camera.pixelOrigin();
    return QRectF(zoomZeroBox.topLeft() * factor - origin,
                  zoomZeroBox.bottomRight() * factor - origin);
}

}  // namespace varnek
