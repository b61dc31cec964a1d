/*
 * Renders overlay pictures and compares pixels, then follows an overlay that decodes its pictures
 * on the shared worker pool. show starts a decode, and the layer in the scene's slot is replaced
 * and shown emitted only once the result is back through the event loop. showDecoded and clear act
 * at once and overtake a decode under way. Tests keep the pool busy to look at the state in
 * between, then run the event loop before checking the outcome.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include "async/worker_pool.h"
#include "map/kit/layers/image_overlay.h"
#include "map/kit/layers/image_overlay_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "support/eventually.h"
#include "support/fakes/busy_worker_pool.h"

namespace varnek {
namespace {

// PNG is lossless, so a decoded picture can be compared with the exact colour. The format is named
// because a buffer has no file suffix to tell it.
QByteArray overlayPng(QColor color) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The point is cut to a whole pixel and must lie inside the image; the pixel's alpha is dropped.
QColor overlayPixel(const QImage& image, QPointF at) {
    return QColor(image.pixel(static_cast<int>(at.x()), static_cast<int>(at.y())));
}

// Null when the slot is empty or its first layer is of another type. The pointer is good only
// while something, here the scene, keeps that layer.
const ImageOverlayLayer* shownLayer(const MapScene& scene) {
    const MapLayerList& layers = scene.layers(MapSlot::WeatherTiles);
    return layers.isEmpty() ? nullptr : dynamic_cast<const ImageOverlayLayer*>(layers[0].get());
}

// Runs the event loop until the worker pool is idle and what it handed back was delivered.
void settleWorkers() {
    worker::pool().waitForDone();
    // The second pass delivers what handlers run by the first may have queued. Checks that nothing
    // more arrives depend on this wait.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(ImageOverlay, CoversItsBoxWhateverOrderTheEdgesCameIn) {
    const MapCamera camera({0, 0}, 4, QSizeF(400, 400));
    const QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    // The same square from -5 to 5 degrees, with no edges swapped, both pairs swapped, then one
    // pair swapped. Points at 4 degrees lie inside it, points at 7 outside.
    for (const LatLngBounds& box :
         {LatLngBounds{-5, -5, 5, 5}, LatLngBounds{5, 5, -5, -5}, LatLngBounds{-5, 5, 5, -5}}) {
        SCOPED_TRACE(box.south);
        QImage picture = red;
        picture.fill(Qt::red);
        MapScene scene;
        scene.setLayers(MapSlot::WeatherTiles, {std::make_shared<ImageOverlayLayer>(
                                                   QList<MapOverlayImage>{{picture, box}}, 1.0)});
        const QImage image = renderToImage(scene, camera, 1.0);
        EXPECT_EQ(overlayPixel(image, camera.latLngToScreen({0, 0})), QColor(Qt::red));
        EXPECT_EQ(overlayPixel(image, camera.latLngToScreen({4, -4})), QColor(Qt::red));
        EXPECT_EQ(overlayPixel(image, camera.latLngToScreen({0, 7})), QColor(Qt::black));
        EXPECT_EQ(overlayPixel(image, camera.latLngToScreen({-7, 0})), QColor(Qt::black));
    }
}

TEST(ImageOverlay, PaintsAtItsOpacity) {
    const MapCamera camera({0, 0}, 4, QSizeF(200, 200));
    QImage white(4, 4, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    MapScene scene;
    scene.setLayers(MapSlot::WeatherTiles,
                    {std::make_shared<ImageOverlayLayer>(
                        QList<MapOverlayImage>{{white, {-5, -5, 5, 5}}}, 0.5)});
    const QColor centre =
        overlayPixel(renderToImage(scene, camera, 1.0), camera.latLngToScreen({0, 0}));
    // White at half opacity over black is 127.5 per channel; the margin absorbs rounding in the
    // blend.
    EXPECT_NEAR(centre.red(), 128, 2);
}

TEST(ImageOverlay, KeepsTheShownPicturesUntilTheNextAreDecoded) {
    MapScene scene;
    ImageOverlay overlay(scene, MapSlot::WeatherTiles);
    QSignalSpy shown(&overlay, &ImageOverlay::shown);
    overlay.show({{overlayPng(Qt::red), {30, 140, 20, 120}}, {"not an image", {0, 0, 1, 1}}}, 0.75);
    ASSERT_TRUE(testing::eventually([&] { return shown.count() == 1; }));
    const ImageOverlayLayer* first = shownLayer(scene);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->images().size(), 1);  // the undecodable one is left out
    EXPECT_EQ(first->images()[0].bounds, (LatLngBounds{20, 120, 30, 140}));
    EXPECT_EQ(first->images()[0].image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(first->opacity(), 0.75);

    {
        // While held lives the new decode cannot finish, so the very same layer object must still
        // be in the slot.
        const testing::BusyWorkerPool held;
        overlay.show({{overlayPng(Qt::blue), {20, 120, 30, 140}}}, 0.75);
        EXPECT_TRUE(overlay.isDecoding());
        EXPECT_EQ(shownLayer(scene), first);
    }
    ASSERT_TRUE(testing::eventually([&] { return shown.count() == 2; }));
    EXPECT_EQ(shownLayer(scene)->images()[0].image.pixelColor(0, 0), QColor(Qt::blue));

    overlay.setOpacity(0.2);
    EXPECT_DOUBLE_EQ(shownLayer(scene)->opacity(), 0.2);
}

TEST(ImageOverlay, ANewerShowAShowOfDecodedPicturesOrAClearOvertakesADecodeUnderWay) {
    MapScene scene;
    ImageOverlay overlay(scene, MapSlot::WeatherTiles);
    QSignalSpy shown(&overlay, &ImageOverlay::shown);
    {
        const testing::BusyWorkerPool held;
        overlay.show({{overlayPng(Qt::red), {0, 0, 1, 1}}}, 1.0);
        overlay.show({{overlayPng(Qt::green), {0, 0, 1, 1}}}, 1.0);
    }
    ASSERT_TRUE(testing::eventually([&] { return shown.count() >= 1; }));
    // The wait above ends at the first signal. Settling gives the overtaken red decode its chance
    // to report too, so that a count of exactly 1 proves it was dropped.
    settleWorkers();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(shownLayer(scene)->images()[0].image.pixelColor(0, 0), QColor(Qt::green));

    QImage blue(8, 8, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    {
        const testing::BusyWorkerPool held;
        overlay.show({{overlayPng(Qt::red), {0, 0, 1, 1}}}, 1.0);
        overlay.showDecoded({{blue, {0, 0, 1, 1}}}, 1.0);
        EXPECT_FALSE(overlay.isDecoding());
        EXPECT_EQ(shown.count(), 2) << "decoded pictures are on the map at once";
    }
    settleWorkers();
    EXPECT_EQ(shown.count(), 2);
    // An equal cache key means the layer shares blue's pixels, so they were not copied and the
    // late red decode did not replace them.
    EXPECT_EQ(shownLayer(scene)->images()[0].image.cacheKey(), blue.cacheKey());

    {
        const testing::BusyWorkerPool held;
        overlay.show({{overlayPng(Qt::red), {0, 0, 1, 1}}}, 1.0);
        // Clearing emits no shown, so the count stays at 2, and the decode released afterwards
        // must not refill the slot.
        overlay.clear();
        EXPECT_TRUE(scene.layers(MapSlot::WeatherTiles).isEmpty());
    }
    settleWorkers();
    EXPECT_TRUE(scene.layers(MapSlot::WeatherTiles).isEmpty());
    EXPECT_EQ(shown.count(), 2);
}

}  // namespace
}  // namespace varnek
