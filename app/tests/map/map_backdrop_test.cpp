/*
 * Compares frames that may reuse a backdrop with full renderings of the same scene, pixel by
 * pixel. The backdrop holds what lies under the moving layers, so the tests change a layer, the
 * camera, a drawing or the background and require that no stale pixel shows. Each frame is painted
 * into a new image, and lastFrame() then tells whether the backdrop was used. The scene's painter
 * callbacks read the fixture's fields while painting, so setting a field changes a drawing without
 * replacing its layer.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "map/kit/circle_layer.h"
#include "map/kit/device_pixels.h"
#include "map/kit/map_camera.h"
#include "map/kit/map_renderer.h"
#include "map/kit/map_scene.h"
#include "map/kit/painter_layer.h"
#include "map/kit/polygon_layer.h"
#include "support/eventually.h"

namespace varnek {
namespace {

const QSize kView(480, 320);

// Images of different size count every pixel of the first as different, so a wrong size cannot
// pass for a match.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    // One common 32-bit format lets each row be read as QRgb and keeps a mere difference in format
    // from counting.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int count = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            count += l[x] != r[x] ? 1 : 0;
        }
    }
    return count;
}

// A map as the real one stacks it: cached land, live stations and text, a
// moving ring, and labels above the ring; each parameter is a pixel ratio.
class MapBackdropTest : public ::testing::TestWithParam<double> {
protected:
    MapBackdropTest() {
        scene.setBackground(QColor("#102030"));
        scene.setLayers(
            MapSlot::StaticBase,
            {std::make_shared<PolygonLayer>(QList<MapPolygon>{
                {{{30, 130}, {30, 145}, {44, 145}, {44, 130}}, {}, QColor("#3C3C3C")}})});
        // The dots are slightly transparent and blend with the land beneath, so painting them
        // twice or in the wrong order would change pixels.
        setStations(QColor(255, 0, 0, 242));
        scene.setLayers(
            MapSlot::Cities,
            {std::make_shared<PainterLayer>([this](QPainter& painter, const MapCamera& camera) {
                paintCity(painter, camera);
            })});
        scene.setLayers(MapSlot::Quake,
                        {std::make_shared<PainterLayer>(
                            [this](QPainter& painter, const MapCamera& camera) {
                                painter.setRenderHint(QPainter::Antialiasing);
                                painter.setPen(QPen(QColor(255, 200, 0, 180), 3.0));
                                painter.drawEllipse(camera.latLngToScreen({37.5, 137.0}),
                                                    ringRadius, ringRadius);
                            },
                            PainterLayerOptions{.animating = [this] { return moving; }})});
        // This text ignores the camera and stays at one screen position, while the ring grows
        // beneath it and the map moves.
        scene.setLayers(MapSlot::StationLabels,
                        {std::make_shared<PainterLayer>([](QPainter& painter, const MapCamera&) {
                            painter.setPen(Qt::white);
                            painter.drawText(QPointF(40.5, 60.25),
                                             QStringLiteral("観測点 12.3 gal"));
                        })});
    }

    // Puts a new layer into the slot, so the scene itself learns of the change, unlike a change of
    // cityColor. The 40 dots run from 32.0, 131.0 to 43.7, 143.87, all on the land polygon, with
    // radii cycling from 3 to 6.
    void setStations(const QColor& color) {
        QList<MapCircle> dots;
        for (int i = 0; i < 40; ++i) {
            dots.append({{32.0 + i * 0.3, 131.0 + i * 0.33}, 3.0 + i % 4, color});
        }
        scene.setLayers(MapSlot::Stations, {std::make_shared<CircleLayer>(dots)});
    }

    // Text with antialiasing, and a sprite copied in device pixels as badges are.
    void paintCity(QPainter& painter, const MapCamera& camera) const {
        painter.setPen(cityColor);
        painter.drawText(camera.latLngToScreen({35.7, 139.7}), QStringLiteral("東京 Tokyo"));
        const DevicePixels devicePixels(painter);
        // Size and position are both multiplied by the ratio: at 2 the badge is 36 pixels wide and
        // is drawn at (194, 82).
        QImage badge(QSize(18, 18) * devicePixels.ratio(), QImage::Format_ARGB32_Premultiplied);
        badge.fill(QColor(0, 0, 128, 128));
        painter.drawImage(QPoint(97, 41) * devicePixels.ratio(), badge);
    }

    MapCamera camera() const { return MapCamera({37.5, 137.0}, 6, QSizeF(kView), GetParam()); }

    QImage frame(MapRenderer& renderer, const MapCamera& at, MapRenderer::Mode mode,
                 bool zoomSettled = true) const {
        QImage image(kView * GetParam(), QImage::Format_ARGB32_Premultiplied);
        // The ratio has to be set before the painter opens, so that layers draw in logical units
        // on an image of physical pixels.
        image.setDevicePixelRatio(GetParam());
        // Magenta appears nowhere in the scene, so an area the renderer leaves unpainted shows up
        // as a difference.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        renderer.paint(painter, at, mode, zoomSettled);
        return image;
    }

    MapScene scene;
    QColor cityColor = Qt::yellow;
    double ringRadius = 20.0;
    // Answers the ring layer's animating callback. While it is false nothing moves, and the
    // renderer has no use for a backdrop.
    bool moving = true;
};

TEST_P(MapBackdropTest, FramesMatchAFreshRenderingWhateverChangedUnderTheMovingLayers) {
    MapRenderer renderer(scene);
    // After a change the first frame paints the layers as they are, the next
    // composes them into the backdrop, and from the third on it is copied.
    const auto expectFrames = [&](const MapCamera& at, const char* after) {
        SCOPED_TRACE(after);
        for (int i = 0; i < 3; ++i) {
            // The ring grows before every frame, so a ring caught in the backdrop would show at
            // its old radius and fail the comparison.
            ringRadius += 7.0;
            const QImage shown = frame(renderer, at, MapRenderer::Mode::Sync);
            EXPECT_EQ(renderer.lastFrame().fromBackdrop, i == 2) << "frame " << i;
            EXPECT_EQ(differingPixels(shown, renderToImage(scene, at, GetParam())), 0)
                << "frame " << i;
        }
    };
    // A new view waits for its backdrop's memory, made on a worker; meanwhile
    // frames paint every layer.
    EXPECT_TRUE(testing::eventually([&] {
        ringRadius += 7.0;
        const QImage shown = frame(renderer, camera(), MapRenderer::Mode::Sync);
        EXPECT_EQ(differingPixels(shown, renderToImage(scene, camera(), GetParam())), 0);
        return renderer.lastFrame().fromBackdrop;
    }));
    // Four bytes per physical pixel: 480 x 320 x 4 is 614400 at ratio 1, and four times that,
    // 2457600, at ratio 2.
    EXPECT_EQ(renderer.backdropBytes(),
              qint64(kView.width() * kView.height() * 4) * qint64(GetParam() * GetParam()));
    setStations(QColor(0, 90, 255, 242));
    expectFrames(camera(), "a station change");
    // The view size stays the same, so the backdrop's memory can be used again and the three-frame
    // sequence holds without waiting for a worker.
    const MapCamera moved = camera().withCenterZoom({36.9, 138.2}, 6.3);
    expectFrames(moved, "a camera move");
    cityColor = Qt::green;
    // The scene cannot see that cityColor changed, so it has to be told; otherwise the backdrop
    // would go on showing the yellow text.
    scene.requestRepaint();
    expectFrames(moved, "a drawing changed in place");
    scene.setBackground(QColor("#203040"));
    expectFrames(moved, "a new background");

    // Nothing moves: no backdrop, and its memory goes back.
    moving = false;
    // The memory is given back in the course of painting, so a frame has to be drawn before the
    // byte count is read.
    EXPECT_EQ(differingPixels(frame(renderer, moved, MapRenderer::Mode::Sync),
                              renderToImage(scene, moved, GetParam())),
              0);
    EXPECT_EQ(renderer.backdropBytes(), 0);
}

// Old tiles standing in, scaled, depend on what was shown before: such a
// frame is painted as it would be without a backdrop, and none is composed.
TEST_P(MapBackdropTest, WhileTilesStandInTheLayersArePaintedAsTheyAre) {
    // The image is dropped; the call matters only for what the layers keep from painting this
    // view.
    renderToImage(scene, camera(), GetParam());
    MapRenderer composing(scene);
    ASSERT_TRUE(testing::eventually([&] {
        frame(composing, camera(), MapRenderer::Mode::Async);
        return composing.lastFrame().fromBackdrop;
    }));
    // Serves as the control. It paints this view just once, and a first frame paints the layers
    // directly, so it has no backdrop to copy.
    MapRenderer plain(scene);
    frame(plain, camera(), MapRenderer::Mode::Async);

    const MapCamera zoomed = camera().withCenterZoom(camera().center(), 6.4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage shown = frame(composing, zoomed, MapRenderer::Mode::Async, false);
        // Makes sure the case under test really arises: at zoom 6.4 some tiles are still those of
        // the old view, scaled.
        EXPECT_GT(composing.lastFrame().scaledTiles, 0);
        EXPECT_FALSE(composing.lastFrame().fromBackdrop);
        // The reference is the other renderer and not renderToImage, because a full rendering
        // would not contain the scaled tiles. The ring radius stays fixed here so that both draw
        // the same ring.
        EXPECT_EQ(differingPixels(shown, frame(plain, zoomed, MapRenderer::Mode::Async, false)), 0);
    }
}

// Both ratios are whole numbers, which the expected byte count relies on: 1.5 squared is 2.25 and
// would be cut to 2.
INSTANTIATE_TEST_SUITE_P(PixelRatios, MapBackdropTest, ::testing::Values(1.0, 2.0));

}  // namespace
}  // namespace varnek
