/*
 * Draws dots of a fixed screen size as sprite copies and reports which of them lie under a point.
 * Centres are projected once at zoom zero, then placed for each camera by a scale and an offset.
 * Both paint entry points run the same loop, which skips dots outside the view, takes sprites from
 * a table that other layers may share, and collects the copies to draw them together at the end.
 */
#include "map/kit/layers/circle_layer.h"

#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/map_crs.h"
#include "map/kit/render/device_pixels.h"
#include "map/kit/render/sprite_copies.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace varnek {
namespace {

constexpr double kZoomZeroWidth = 256.0;
constexpr double kZoomingRadiusSteps = 4.0;  // per device pixel

}  // namespace

// The sprites pointer must not be null, since painting uses it unchecked.
CircleLayer::CircleLayer(QList<MapCircle> circles, MapLayerCaching caching,
                         std::shared_ptr<DotSprites> sprites)
    : MapLayer(caching), m_circles(std::move(circles)), m_sprites(std::move(sprites)) {
    m_zoomZero.reserve(m_circles.size());
    const MapCrs& crs = WrappingEpsg3857::instance();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (const MapCircle& circle : m_circles) {
        const bool finite =
            std::isfinite(circle.point.latitude) && std::isfinite(circle.point.longitude);
        m_zoomZero.push_back(finite ? crs.latLngToPixel(circle.point, 0.0) : QPointF(kNaN, kNaN));
    }
}

void CircleLayer::paint(QPainter& painter, const MapCamera& camera) const {
    paintDots(painter, camera, false);
}

void CircleLayer::paintWhileZooming(QPainter& painter, const MapCamera& camera) const {
    paintDots(painter, camera, true);
}

void CircleLayer::paintDots(QPainter& painter, const MapCamera& camera, bool zooming) const {
    // A world 1024 pixels wide gives a factor of 4, so a dot at 100 in zoom-zero pixels lies at
    // 400 before the origin is subtracted.
    const double factor = camera.worldWidth() / kZoomZeroWidth;
    const QPointF origin = camera.pixelOrigin();
    const double width = camera.size().width();
    const double height = camera.size().height();
    const DevicePixels devicePixels(painter);
    const double ratio = devicePixels.ratio();
    QImage look;
    const MapCircle* lookOf = nullptr;
    // Not reserved for every circle: a tile of a cached layer sees few of them.
    SpriteCopies copies;
    for (qsizetype i = 0; i < m_circles.size(); ++i) {
        const MapCircle& circle = m_circles[i];
        const QPointF centre = m_zoomZero[i] * factor - origin;
        const double reach = circle.radius + circle.borderStrokeWidth;
        // NaN centres fail every comparison and are skipped here too.
        if (!(centre.x() >= -reach && centre.x() <= width + reach && centre.y() >= -reach &&
              centre.y() <= height + reach)) {
            continue;
        }
        // Neighbouring dots of one look reuse the last sprite and skip the table's lock and
        // lookup. The unrounded radii are compared, so the test works the same while zooming.
        if (!lookOf || circle.radius != lookOf->radius || circle.color != lookOf->color ||
            circle.borderColor != lookOf->borderColor ||
            circle.borderStrokeWidth != lookOf->borderStrokeWidth) {
            // Radius 4.3 at ratio 2 is 34.4 quarter pixels, which rounds to 34 and gives 4.25.
            // Nearby zoom steps thus share a sprite.
            const double radius =
                zooming ? std::round(circle.radius * ratio * kZoomingRadiusSteps) /
                              (ratio * kZoomingRadiusSteps)
                        : circle.radius;
            look = m_sprites->spriteFor(
                {radius, circle.color, circle.borderColor, circle.borderStrokeWidth}, ratio);
            lookOf = &circle;
        }
        // The sprite is placed in device pixels, hence the factor, while the view test above uses
        // logical ones.
        copies.add(DotSprites::topLeftOf(look, centre * ratio), look);
    }
    copies.draw(painter);
}

QList<QVariant> CircleLayer::hitTest(const MapCamera& camera, const QPointF& screen) const {
    QList<QVariant> values;
    const double factor = camera.worldWidth() / kZoomZeroWidth;
    const QPointF origin = camera.pixelOrigin();
    // Backwards through the paint order, so the value of the topmost dot comes first.
    for (qsizetype i = m_circles.size() - 1; i >= 0; --i) {
        const MapCircle& circle = m_circles[i];
        const QPointF offset = m_zoomZero[i] * factor - origin - screen;
        if (!circle.hitValue.isNull() &&
            std::hypot(offset.x(), offset.y()) <= circle.radius + circle.borderStrokeWidth / 2.0) {
            values.append(circle.hitValue);
        }
    }
    return values;
}

}  // namespace varnek
