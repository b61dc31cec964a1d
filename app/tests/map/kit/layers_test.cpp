/*
 * Checks how map layers draw and answer pointers, by comparing rendered pixels and hit results
 * with positions worked out from a camera. The drawing tests put layers into a slot of a MapScene,
 * render it and sample the image at points derived from the same camera, since another camera
 * would place them elsewhere. The pointer tests either call a layer directly or go through the
 * scene's dispatch. The last test paints the same polygons without the scene's tiles and counts
 * the pixels that differ.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <limits>

#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"

namespace varnek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Corners run south-west, south-east, north-east, north-west, so a point inserted at index 2 falls
// in the middle of the ring, between the two eastern corners.
QList<LatLng> box(double south, double west, double north, double east) {
    return {{south, west}, {south, east}, {north, east}, {north, west}};
}

// Camera positions are logical while QImage::pixel counts device pixels: at ratio 2, (200, 200)
// reads pixel (400, 400). The casts drop the fraction, and the point has to lie inside the image.
QColor pixel(const QImage& image, QPointF logical) {
    const QPointF device = logical * image.devicePixelRatio();
    return QColor(image.pixel(static_cast<int>(device.x()), static_cast<int>(device.y())));
}

TEST(MapLayers, PolygonHoleStaysUnfilledAndHoleBorderIsDrawn) {
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        MapScene scene;
        MapPolygon land{
            box(-10, -10, 10, 10), {box(-4, -4, 4, 4)}, QColor("#3C3C3C"), QColor("#5A5A5A"), 1.0};
        // A point that is not finite is left out; the rest of the ring still draws.
        land.points.insert(2, LatLng{kNaN, 5});
        scene.setLayers(MapSlot::StaticBase, {std::make_shared<PolygonLayer>(QList{land})});
        const MapCamera camera({0, 0}, 4, QSizeF(400, 400));
        const QImage image = renderToImage(scene, camera, ratio);
        // A world 256 · 2^4 = 4096 pixels wide has about 11.4 pixels per degree. So 4° east is
        // some 45 pixels from the centre, on the hole's border, and 14° is some 159, past the land
        // but within the half view of 200.
        const QPointF hole = camera.latLngToScreen({0, 0});
        const QPointF ring = camera.latLngToScreen({7, 7});
        const QPointF holeEdge = camera.latLngToScreen({0, 4});
        EXPECT_EQ(pixel(image, hole), QColor(Qt::black));
        EXPECT_EQ(pixel(image, ring), QColor("#3C3C3C"));
        EXPECT_EQ(pixel(image, camera.latLngToScreen({0, 14})), QColor(Qt::black));
        // A thin border can blend with what lies beside it, so its exact colour is not asked for,
        // only that neither background nor fill shows.
        EXPECT_NE(pixel(image, holeEdge), QColor(Qt::black));
        EXPECT_NE(pixel(image, holeEdge), QColor("#3C3C3C"));
    }
}

TEST(MapLayers, PolylineHitsWithinTheHitBoxOrHalfItsWidth) {
    const MapCamera camera({0, 0}, 5, QSizeF(600, 400));
    const QList<MapPolyline> lines{
        {{{0, -5}, {0, 5}}, Qt::red, 1.0, Qt::RoundCap, Qt::RoundJoin, QStringLiteral("thin")},
        {{{3, -5}, {3, 5}}, Qt::red, 30.0, Qt::RoundCap, Qt::RoundJoin, QStringLiteral("wide")}};
    QList<MapHitResult> reported;
    PolylineLayer layer(lines, {.onHit = [&](const MapHitResult& hit) { reported.append(hit); }});
    // At about 22.8 pixels per degree the two lines lie some 68 pixels apart, too far for one tap
    // to reach both.
    const QPointF onThin = camera.latLngToScreen({0, 0});
    const QPointF onWide = camera.latLngToScreen({3, 0});
    // The larger of the two limits counts, not their sum. The thin line is hit at 9 pixels
    // although half its width is 0.5; the wide one, with a half width of 15, is hit at 14 and
    // missed at 16.
    const struct {
        QPointF at;
        QList<QVariant> hits;
    } cases[] = {
        {onThin + QPointF(0, 9), {QStringLiteral("thin")}},
        {onThin + QPointF(0, 11), {}},
        {onThin + QPointF(0, -11), {}},
        {onWide + QPointF(0, -14), {QStringLiteral("wide")}},
        {onWide + QPointF(0, -16), {}},
        // Past the end of the line the hit box is round, not extended.
        {camera.latLngToScreen({0, 5}) + QPointF(11, 0), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.y());
        EXPECT_EQ(layer.hitTest(camera, c.at), c.hits);
    }
    // The hit is reported through onHit, yet the result is false: the polyline does not keep the
    // pointer for itself.
    EXPECT_FALSE(layer.handlePointer({MapPointerEvent::Type::Tap, onThin, {}}, camera));
    layer.handlePointer({MapPointerEvent::Type::Tap, onThin + QPointF(0, 50), {}}, camera);
    ASSERT_EQ(reported.size(), 1);  // a tap on nothing reports nothing
    EXPECT_EQ(reported[0].hitValues, QList<QVariant>{QStringLiteral("thin")});
    EXPECT_EQ(reported[0].screen, onThin);
}

TEST(MapLayers, CircleAcrossTheAntimeridianShowsInTheNeighbouringCopy) {
    MapScene scene;
    scene.setLayers(
        MapSlot::Stations,
        {std::make_shared<CircleLayer>(QList<MapCircle>{{{0, -179.9}, 3, Qt::red, {}, 0, {}},
                                                        {{kNaN, 0}, 3, Qt::green, {}, 0, {}},
                                                        {{0, kNaN}, 3, Qt::green, {}, 0, {}}})});
    // Longitude -179.9 equals 180.1, which is 0.6° east of this centre, or about 14 pixels. The
    // circle can only appear there if the next world copy is drawn too.
    const MapCamera camera({0, 179.5}, 5, QSizeF(400, 200));
    const QImage image = renderToImage(scene, camera, 1.0);
    const double pixelsPerDegree = camera.worldWidth() / 360.0;
    const QPointF centre(200, 100);
    EXPECT_EQ(pixel(image, centre + QPointF(0.6 * pixelsPerDegree, 0)), QColor(Qt::red));
    // The mirrored point stays black, so the circle was not drawn on the wrong side, nor were the
    // green ones with a NaN coordinate.
    EXPECT_EQ(pixel(image, centre - QPointF(0.6 * pixelsPerDegree, 0)), QColor(Qt::black));
}

TEST(MapLayers, TappableMarkerKeepsThePointerAndOthersLetItThrough) {
    MapScene scene;
    int taps = 0;
    const auto paintNothing = [](QPainter&, const QRectF&) {};
    scene.setLayers(
        MapSlot::CencMarkers,
        {std::make_shared<MarkerLayer>(QList<MapMarker>{
            {{0, 0}, QSizeF(40, 40), paintNothing, QStringLiteral("chip"), {}, [&] { ++taps; }},
            {{0, 10}, QSizeF(40, 40), paintNothing, QStringLiteral("plain"), {}, {}},
        })});
    const MapCamera camera({0, 170}, 3, QSizeF(800, 400));
    // The tappable marker at 0° is seen through copy 1, east of the antimeridian.
    const QPointF tappable = camera.latLngToScreen({0, 360});
    // Down is kept as well as Tap, but the count of 1 below shows that only the tap runs the
    // callback.
    EXPECT_TRUE(scene.dispatchPointer(MapPointerEvent::Type::Down, tappable, camera));
    EXPECT_TRUE(
        scene.dispatchPointer(MapPointerEvent::Type::Tap, tappable + QPointF(15, 15), camera));
    EXPECT_EQ(taps, 1);
    // Longitude 370 is the marker at 10°, one world on. It has no callback, so a tap passes
    // through, while its tooltip is still found.
    const QPointF plain = camera.latLngToScreen({0, 370});
    EXPECT_FALSE(scene.dispatchPointer(MapPointerEvent::Type::Tap, plain, camera));
    // The marker is 40 pixels wide around its point, so 15 pixels off is inside and 21 is just
    // outside.
    EXPECT_FALSE(
        scene.dispatchPointer(MapPointerEvent::Type::Tap, tappable + QPointF(21, 0), camera));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(scene.tooltipAt(camera, plain), QStringLiteral("plain"));
    EXPECT_EQ(scene.accessibleLabels(), (QStringList{"chip", "plain"}));
}

// Tiles lie on device pixels; a camera whose corner does too sees them unshifted.
MapCamera onDevicePixels(const MapCamera& camera) {
    const double ratio = camera.pixelRatio();
    // The corner is rounded in device pixels and then scaled back: at ratio 2, 10.3 becomes 20.6,
    // then 21, then 10.5. Half the view added to it gives the new centre, and the zoom stays as it
    // was.
    const QPointF origin = camera.pixelOrigin() * ratio;
    const QPointF snapped(std::round(origin.x()) / ratio, std::round(origin.y()) / ratio);
    const QPointF centre = snapped + QPointF(camera.size().width(), camera.size().height()) / 2;
    return camera.withCenterZoom(camera.unproject(centre), camera.zoom());
}

TEST(MapLayers, TiledRenderingMatchesDirectPainting) {
    // Seams between tiles or a misplaced tile show up as differences from a
    // straight paint of the same polygons.
    QList<MapPolygon> polygons;
    // Boxes are 30° wide but start 29° apart, so neighbours overlap by 1°; the last one ends at
    // 179°, short of the antimeridian.
    for (int i = 0; i < 12; ++i) {
        polygons.append({box(-30 + i * 5, -170 + i * 29, -20 + i * 5, -140 + i * 29),
                         {},
                         QColor("#3C3C3C"),
                         QColor("#5A5A5A"),
                         1.0});
    }
    MapScene scene;
    scene.setLayers(MapSlot::StaticBase, {std::make_shared<PolygonLayer>(polygons)});
    // Worlds of a whole number of device pixels, cut into tiles of fractional width
    // (1301 / 5 and 2.5 · 600 / 2); in other worlds the copies beyond the first are
    // placed to the nearest device pixel, which a direct paint is not.
    for (const auto& [zoom, ratio] :
         {std::pair{std::log2(1301.0 / 256.0), 1.0}, {3.0, 2.0}, {std::log2(600.0 / 256.0), 2.5}}) {
        SCOPED_TRACE(zoom);
        const MapCamera camera = onDevicePixels(MapCamera({5, 175}, zoom, QSizeF(900, 500), ratio));
        const QImage tiled = renderToImage(scene, camera, ratio);
        QImage direct(tiled.size(), QImage::Format_ARGB32_Premultiplied);
        direct.setDevicePixelRatio(ratio);
        direct.fill(Qt::black);
        QPainter painter(&direct);
        // A direct paint covers one world, so it is repeated for the copies in view, with the
        // camera shifted for each.
        for (int k : world_wrap::worldCopyShifts(camera)) {
            scene.stack()[0]->paint(painter, world_wrap::cameraForWorldCopy(camera, k));
        }
        // The painter has to let go of the image before its pixels are read.
        painter.end();
        int differing = 0;
        for (int y = 0; y < tiled.height(); ++y) {
            for (int x = 0; x < tiled.width(); ++x) {
                const QRgb a = tiled.pixel(x, y);
                const QRgb b = direct.pixel(x, y);
                // The comparison yields 0 or 1, so this counts pixels. Blue can be left out
                // because the colours are greys: border against fill differs by 30 in red and in
                // green, 60 together, well over 24.
                differing += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) > 24;
            }
        }
        // Allows for small differences along edges: at ratio 1, fewer than 900 · 500 / 2000 = 225
        // pixels may differ.
        EXPECT_LT(differing, tiled.width() * tiled.height() / 2000);
    }
}

}  // namespace
}  // namespace varnek
