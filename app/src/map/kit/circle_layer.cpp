/*
 * Draws dots of a fixed screen size by copying small images, and finds the dots under a screen
 * point. The constructor projects each centre once at zoom zero; painting and hit testing then
 * only scale that position by the camera's world width and subtract the pixel origin. While
 * painting, an image is fetched only when a dot looks different from the visible one before it,
 * and the images stay in a table behind a mutex because several threads may paint the layer at
 * once.
 */
#include "map/kit/circle_layer.h"

#include "map/kit/map_camera.h"
#include "map/kit/map_crs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnek {
namespace {

constexpr double kZoomZeroWidth = 256.0;

}  // namespace

CircleLayer::CircleLayer(QList<MapCircle> circles, MapLayerCaching caching)
    : MapLayer(caching), m_circles(std::move(circles)) {
    m_zoomZero.reserve(m_circles.size());
    const MapCrs& crs = WrappingEpsg3857::instance();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (const MapCircle& circle : m_circles) {
        // A point that is not finite still gets an entry, so that m_zoomZero[i] stays the centre
        // of m_circles[i].
        const bool finite =
            std::isfinite(circle.point.latitude) && std::isfinite(circle.point.longitude);
        m_zoomZero.push_back(finite ? crs.latLngToPixel(circle.point, 0.0) : QPointF(kNaN, kNaN));
    }
}

QImage CircleLayer::sprite(const MapCircle& circle, double ratio) const {
    const SpriteKey key{circle.radius, circle.color.rgba(), circle.borderColor.rgba(),
                        circle.borderStrokeWidth, ratio};
    // Held through the rasterising too, so two workers that need the same look draw it once and
    // the second finds it in the table.
    const std::lock_guard lock(m_spritesMutex);
    auto found = m_sprites.find(key);
    if (found != m_sprites.end()) {
        return *found;
    }
    const bool bordered = circle.borderColor.alpha() > 0 && circle.borderStrokeWidth > 0.0;
    // The pen straddles the outline, so half its width lies outside the radius. Radius 4 with a
    // border of 1 at ratio 2 reaches 4.5, or 9 device pixels, and gives a side of 2 * 9 + 3 = 21.
    const double reach = circle.radius + (bordered ? circle.borderStrokeWidth / 2.0 : 0.0);
    // Odd device sizes put the centre on a pixel centre, as a dot drawn at a
    // whole-pixel position would have it.
    const int side = 2 * static_cast<int>(std::ceil(reach * ratio)) + 3;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(side / 2.0, side / 2.0);
        painter.scale(ratio, ratio);
        painter.setBrush(circle.color.alpha() > 0 ? QBrush(circle.color) : QBrush(Qt::NoBrush));
        painter.setPen(bordered ? QPen(circle.borderColor, circle.borderStrokeWidth)
                                : QPen(Qt::NoPen));
        painter.drawEllipse(QPointF(0.0, 0.0), circle.radius, circle.radius);
    }
    // Set only after painting: a painter opened on an image that already had the ratio would scale
    // by it a second time.
    image.setDevicePixelRatio(ratio);
    return *m_sprites.insert(key, std::move(image));
}

void CircleLayer::paint(QPainter& painter, const MapCamera& camera) const {
    const double factor = camera.worldWidth() / kZoomZeroWidth;
    const QPointF origin = camera.pixelOrigin();
    const double width = camera.size().width();
    const double height = camera.size().height();
    // The painter's device pixels per logical pixel, whatever drew it there.
    const double ratio = std::max(1.0, painter.deviceTransform().m11());
    QImage look;
    const MapCircle* lookOf = nullptr;
    for (qsizetype i = 0; i < m_circles.size(); ++i) {
        const MapCircle& circle = m_circles[i];
        const QPointF centre = m_zoomZero[i] * factor - origin;
        const double reach = circle.radius + circle.borderStrokeWidth;
        // NaN centres fail every comparison and are skipped here too.
        if (!(centre.x() >= -reach && centre.x() <= width + reach && centre.y() >= -reach &&
              centre.y() <= height + reach)) {
            continue;
        }
        if (!lookOf || circle.radius != lookOf->radius || circle.color != lookOf->color ||
            circle.borderColor != lookOf->borderColor ||
            circle.borderStrokeWidth != lookOf->borderStrokeWidth) {
            look = sprite(circle, ratio);
            lookOf = &circle;
        }
        // The sprite's centre pixel onto the device pixel under the dot's centre.
        const double half = (look.width() / 2) / ratio;
        // At ratio 2 a centre at x = 10.3 is device 20.6, which floors to 20 and becomes 10.0
        // again. A sprite 21 pixels wide has a half of 5.0, so it starts at device pixel 10 and
        // its middle pixel lands on 20.
        const QPointF device = centre * ratio;
        const QPointF snapped(std::floor(device.x()) / ratio, std::floor(device.y()) / ratio);
        painter.drawImage(snapped - QPointF(half, half), look);
    }
}

QList<QVariant> CircleLayer::hitTest(const MapCamera& camera, const QPointF& screen) const {
    QList<QVariant> values;
    const double factor = camera.worldWidth() / kZoomZeroWidth;
    const QPointF origin = camera.pixelOrigin();
    // Runs backwards because later circles are painted over earlier ones, so the topmost hit comes
    // first.
    for (qsizetype i = m_circles.size() - 1; i >= 0; --i) {
        const MapCircle& circle = m_circles[i];
        const QPointF offset = m_zoomZero[i] * factor - origin - screen;
        // The outer half of the border counts as part of the dot, whatever its colour. A centre
        // that is NaN fails the comparison and is never hit.
        if (!circle.hitValue.isNull() &&
            std::hypot(offset.x(), offset.y()) <= circle.radius + circle.borderStrokeWidth / 2.0) {
            values.append(circle.hitValue);
        }
    }
    return values;
}

}  // namespace varnek
