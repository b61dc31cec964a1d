#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/layers/polyline_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/render/device_pixels.h"
#include "map/kit/render/map_backdrop.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/render/map_tile.h"
#include "support/differing_pixels.h"
#include "support/eventually.h"

namespace varnek {
namespace {

const QSize kView(480, 320);

using testing::differingPixels;

// The camera whose view lies the device pixels away.
MapCamera movedBy(const MapCamera& camera, QPointF devicePixels) {
    const QPointF centre = camera.project(camera.center()) + devicePixels / camera.pixelRatio();
    return camera.withCenterZoom(camera.unproject(centre), camera.zoom());
}

// A live square drawn red while the zoom moves, green once it settled.
class ZoomAwareSquare final : public MapLayer {
public:
    ZoomAwareSquare() : MapLayer(MapLayerCaching::Live) {}
    static constexpr QRect kSquare{100, 80, 30, 30};

    void paint(QPainter& painter, const MapCamera&) const override {
        painter.fillRect(kSquare, Qt::green);
    }
    void paintWhileZooming(QPainter& painter, const MapCamera&) const override {
        painter.fillRect(kSquare, Qt::red);
    }
};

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
        setStations(QColor(255, 0, 0, 242));
        scene.setLayers(MapSlot::Cities, {city});
        scene.setLayers(MapSlot::Quake,
                        {std::make_shared<PainterLayer>(
                            [this](QPainter& painter, const MapCamera& camera) {
                                painter.setRenderHint(QPainter::Antialiasing);
                                painter.setPen(QPen(QColor(255, 200, 0, 180), 3.0));
                                painter.drawEllipse(camera.latLngToScreen({37.5, 137.0}),
                                                    ringRadius, ringRadius);
                            },
                            PainterLayerOptions{.animating = [this] { return moving; }})});
        scene.setLayers(MapSlot::StationLabels,
                        {std::make_shared<PainterLayer>([](QPainter& painter, const MapCamera&) {
                            painter.setPen(Qt::white);
                            painter.drawText(QPointF(40.5, 60.25),
                                             QStringLiteral("観測点 12.3 gal"));
                        })});
    }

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
        QImage badge(QSize(18, 18) * devicePixels.ratio(), QImage::Format_ARGB32_Premultiplied);
        badge.fill(QColor(0, 0, 128, 128));
        painter.drawImage(QPoint(97, 41) * devicePixels.ratio(), badge);
    }

    MapCamera camera() const { return MapCamera({37.5, 137.0}, 6, QSizeF(kView), GetParam()); }

    QImage frame(MapRenderer& renderer, const MapCamera& at, MapRenderer::Mode mode,
                 bool zoomSettled = true) const {
        QImage image(kView * GetParam(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(GetParam());
        image.fill(Qt::magenta);
        QPainter painter(&image);
        renderer.paint(painter, at, mode, zoomSettled);
        return image;
    }

    MapScene scene;
    QColor cityColor = Qt::yellow;
    const std::shared_ptr<MapLayer> city = std::make_shared<PainterLayer>(
        [this](QPainter& painter, const MapCamera& camera) { paintCity(painter, camera); });
    double ringRadius = 20.0;
    bool moving = true;
};

TEST_P(MapBackdropTest, FramesMatchAFreshRenderingWhateverChangedUnderTheMovingLayers) {
    MapRenderer renderer(scene);
    // After a change the layers under it are composed into the backdrop once a
    // frame finds them as the last frame left them, and copied from the frame
    // after: at once for a change of a live layer under the ring over a still
    // camera, a frame later when the camera moved, when the backdrop could hold
    // nothing under the change (a new background) or when the changed layer's
    // cached run starts at the bottom.
    const auto expectFrames = [&](const MapCamera& at, int firstCopied, const char* after) {
        SCOPED_TRACE(after);
        for (int i = 0; i < 3; ++i) {
            ringRadius += 7.0;
            const QImage shown = frame(renderer, at, MapRenderer::Mode::Sync);
            EXPECT_EQ(renderer.lastFrame().fromBackdrop, i >= firstCopied) << "frame " << i;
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
    EXPECT_EQ(renderer.backdropBytes(),
              qint64(kView.width() * kView.height() * 4) * qint64(GetParam() * GetParam()));
    setStations(QColor(0, 90, 255, 242));
    expectFrames(camera(), 1, "a station change");
    const MapCamera moved = camera().withCenterZoom({36.9, 138.2}, 6.3);
    expectFrames(moved, 2, "a camera move");
    cityColor = Qt::green;
    scene.requestRepaint(*city);
    expectFrames(moved, 1, "a drawing changed in place");
    scene.setBackground(QColor("#203040"));
    expectFrames(moved, 2, "a new background");
    scene.setLayers(MapSlot::StaticBase,
                    {std::make_shared<PolygonLayer>(QList<MapPolygon>{
                        {{{31, 131}, {31, 144}, {43, 144}, {43, 131}}, {}, QColor("#5C3C3C")}})});
    expectFrames(moved, 2, "new land, cached at the bottom");

    // Nothing changes and the view moves: no backdrop, and its memory goes back.
    moving = false;
    const MapCamera again = moved.withCenterZoom({37.1, 137.6}, 6.3);
    EXPECT_EQ(differingPixels(frame(renderer, again, MapRenderer::Mode::Sync),
                              renderToImage(scene, again, GetParam())),
              0);
    EXPECT_FALSE(renderer.lastFrame().fromBackdrop);
    EXPECT_EQ(renderer.backdropBytes(), 0);
}

// Old tiles standing in, scaled, depend on what was shown before: such a
// frame is painted as it would be without a backdrop, and none is composed.
TEST_P(MapBackdropTest, WhileTilesStandInTheLayersArePaintedAsTheyAre) {
    renderToImage(scene, camera(), GetParam());
    MapRenderer composing(scene);
    ASSERT_TRUE(testing::eventually([&] {
        frame(composing, camera(), MapRenderer::Mode::Async);
        return composing.lastFrame().fromBackdrop;
    }));
    MapRenderer plain(scene);
    frame(plain, camera(), MapRenderer::Mode::Async);

    const MapCamera zoomed = camera().withCenterZoom(camera().center(), 6.4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage shown = frame(composing, zoomed, MapRenderer::Mode::Async, false);
        EXPECT_GT(composing.lastFrame().scaledTiles, 0);
        EXPECT_FALSE(composing.lastFrame().fromBackdrop);
        EXPECT_EQ(differingPixels(shown, frame(plain, zoomed, MapRenderer::Mode::Async, false)), 0);
    }
}

// Layers may draw inexactly while the zoom moves: those frames compose no
// backdrop, and the frames once it settled draw them exactly.
TEST_P(MapBackdropTest, FramesOfAMovingZoomComposeNoBackdrop) {
    scene.setLayers(MapSlot::Cities, {std::make_shared<ZoomAwareSquare>()});
    MapRenderer renderer(scene);
    ASSERT_TRUE(testing::eventually([&] {
        frame(renderer, camera(), MapRenderer::Mode::Sync);
        return renderer.lastFrame().fromBackdrop;
    }));
    const QPoint inSquare = ZoomAwareSquare::kSquare.center() * GetParam();
    const MapCamera zoomed = camera().withCenterZoom(camera().center(), 6.4);
    for (const bool zoomSettled : {false, true}) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(::testing::Message() << (zoomSettled ? "settled " : "zooming ") << i);
            ringRadius += 7.0;
            const QImage shown = frame(renderer, zoomed, MapRenderer::Mode::Sync, zoomSettled);
            // The zooming frames saw the layers as the settled ones do: the first
            // settled frame composes the backdrop, the next copy it.
            EXPECT_EQ(renderer.lastFrame().fromBackdrop, zoomSettled && i > 0);
            EXPECT_EQ(shown.pixelColor(inSquare),
                      zoomSettled ? QColor(Qt::green) : QColor(Qt::red));
        }
    }
    EXPECT_EQ(differingPixels(frame(renderer, zoomed, MapRenderer::Mode::Sync),
                              renderToImage(scene, zoomed, GetParam())),
              0);
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, MapBackdropTest, ::testing::Values(1.0, 2.0));

// Weather frames played over a basemap drawn live, as tile layers draw: each
// step replaces the frame shown, and the next one loads above it unseen. A
// track above them: cached lines and a live label.
class WeatherPlaybackBackdropTest : public ::testing::TestWithParam<double> {
protected:
    WeatherPlaybackBackdropTest() {
        scene.setBackground(QColor("#E0E0E0"));
        scene.setLayers(MapSlot::StreetBasemap, {basemap});
        scene.setLayers(
            MapSlot::DetailProduct,
            {std::make_shared<PolylineLayer>(QList<MapPolyline>{
                 {{{12, 150}, {20, 140}, {30, 133}, {38, 135}}, QColor(200, 0, 0), 3.0}}),
             label});
        showFrames(0, true);
    }

    // A cloud of its own place per frame, translucent, with its edge antialiased.
    static std::shared_ptr<MapLayer> weatherFrame(int index, double opacity) {
        return std::make_shared<PainterLayer>(
            [index, opacity](QPainter& painter, const MapCamera& camera) {
                painter.setOpacity(opacity);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(40, 120, 255, 160));
                painter.drawEllipse(camera.latLngToScreen({20.0 + index * 0.7, 128.0 + index}),
                                    70.0 + index % 3 * 9.5, 44.25);
            },
            PainterLayerOptions{.anchoredToMap = true});
    }

    // The frame shown, and the next one at no opacity above it while it loads.
    void showFrames(int index, bool alone) {
        shown = weatherFrame(index, 1.0);
        loading = alone ? nullptr : weatherFrame(index + 1, 0.0);
        MapLayerList frames{shown};
        if (loading) {
            frames.append(loading);
        }
        scene.setLayers(MapSlot::WeatherTiles, frames);
    }

    MapCamera camera() const { return MapCamera({25.0, 135.0}, 4.6, QSizeF(kView), GetParam()); }

    // The frame as the renderer paints it, and whether it drew the basemap.
    QImage frame(MapRenderer& renderer, const MapCamera& at, bool* basemapDrawn = nullptr) {
        QImage image((at.size() * at.pixelRatio()).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(at.pixelRatio());
        image.fill(Qt::magenta);
        const int before = basemapPaints;
        {
            QPainter painter(&image);
            renderer.paint(painter, at, MapRenderer::Mode::Sync);
        }
        if (basemapDrawn != nullptr) {
            *basemapDrawn = basemapPaints != before;
        }
        return image;
    }

    // Steps until a frame copies the backdrop, its memory made on a worker meanwhile.
    void holdBackdrop(MapRenderer& renderer, const MapCamera& at) {
        ASSERT_TRUE(testing::eventually([&] {
            showFrames(++step, true);
            frame(renderer, at);
            return renderer.lastFrame().fromBackdrop;
        }));
    }

    MapScene scene;
    int basemapPaints = 0;
    QColor land = QColor("#3C5A3C");
    const std::shared_ptr<MapLayer> basemap =
        std::make_shared<PainterLayer>([this](QPainter& painter, const MapCamera& camera) {
            ++basemapPaints;
            painter.fillRect(
                QRectF(camera.latLngToScreen({38, 120}), camera.latLngToScreen({8, 142})), land);
            painter.setPen(QColor(250, 250, 250));
            painter.drawText(camera.latLngToScreen({30, 125}), QStringLiteral("上海 Shanghai"));
        });
    QString labelText = QStringLiteral("JEBI 965 hPa");
    const std::shared_ptr<MapLayer> label =
        std::make_shared<PainterLayer>([this](QPainter& painter, const MapCamera& camera) {
            painter.setPen(Qt::black);
            painter.drawText(camera.latLngToScreen({30, 133}), labelText);
        });
    std::shared_ptr<MapLayer> shown;
    std::shared_ptr<MapLayer> loading;
    int step = 0;
};

TEST_P(WeatherPlaybackBackdropTest, ChangesAboveTheBasemapLeaveItUndrawnAndFramesFresh) {
    MapRenderer renderer(scene);
    holdBackdrop(renderer, camera());
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"the next frame loading above the one shown", [&] { showFrames(step, false); }},
        {"a tile of the frame loading came in", [&] { scene.requestRepaint(*loading); }},
        {"a step to the next frame", [&] { showFrames(++step, false); }},
        {"the track's label redrawn in place",
         [&] {
             labelText = QStringLiteral("JEBI 950 hPa");
             scene.requestRepaint(*label);
         }},
        {"a tile of the frame shown came in", [&] { scene.requestRepaint(*shown); }},
        {"a step with the next frame not yet asked for", [&] { showFrames(++step, true); }},
        {"nothing", [] {}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        bool basemapDrawn = true;
        const QImage painted = frame(renderer, camera(), &basemapDrawn);
        EXPECT_FALSE(basemapDrawn);
        EXPECT_TRUE(renderer.lastFrame().fromBackdrop);
        EXPECT_EQ(differingPixels(painted, renderToImage(scene, camera(), GetParam())), 0);
    }
}

// Whatever changes under the layers the backdrop holds, or how they are seen,
// is drawn, and frames stepping on after it are as fresh ones.
TEST_P(WeatherPlaybackBackdropTest, AChangeUnderTheHeldLayersIsNeverHidden) {
    MapRenderer renderer(scene);
    MapCamera at = camera();
    const struct {
        const char* name;
        std::function<void()> change;
        MapCamera camera;
    } changes[] = {
        {"the basemap redrawn in place",
         [&] {
             land = QColor("#5A3C3C");
             scene.requestRepaint(*basemap);
         },
         camera()},
        {"a layer slid under the basemap",
         [&] {
             scene.setLayers(
                 MapSlot::StreetBasemap,
                 {std::make_shared<PolylineLayer>(
                      QList<MapPolyline>{{{{15, 125}, {35, 145}}, QColor(0, 0, 0), 2.0}},
                      PolylineLayerOptions{.caching = MapLayerCaching::Live}),
                  basemap});
         },
         camera()},
        {"a new background", [&] { scene.setBackground(QColor("#D0E0F0")); }, camera()},
        {"a pan by part of a pixel", [] {}, movedBy(camera(), {0.5, 0.25})},
        {"a resize", [] {},
         camera().withSize(QSizeF(kView.width() - 40, kView.height()), GetParam())},
        {"another pixel ratio", [] {},
         camera().withSize(QSizeF(kView), GetParam() == 1.0 ? 2.0 : 1.0)},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        holdBackdrop(renderer, at);
        c.change();
        at = c.camera;
        bool basemapDrawn = false;
        EXPECT_EQ(differingPixels(frame(renderer, at, &basemapDrawn),
                                  renderToImage(scene, at, at.pixelRatio())),
                  0);
        EXPECT_TRUE(basemapDrawn);
        for (int i = 0; i < 3; ++i) {
            showFrames(++step, i % 2 == 0);
            EXPECT_EQ(
                differingPixels(frame(renderer, at), renderToImage(scene, at, at.pixelRatio())), 0)
                << "step " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, WeatherPlaybackBackdropTest, ::testing::Values(1.0, 2.0));

TEST(MapBackdropShiftTest, AViewKeepsItsPixelsOnlyWhenMovedByWholeDevicePixels) {
    const MapCamera from({-15.3, 168.7}, 5, QSizeF(kView), 2.0);
    const QPointF device = from.pixelOrigin() * from.pixelRatio();
    const double offGrid = 0.5 - (device.y() - std::floor(device.y()));
    const struct {
        const char* name;
        MapCamera to;
        std::optional<QPoint> shift;
    } cases[] = {
        {"not moved", from, QPoint(0, 0)},
        {"moved by whole device pixels", movedBy(from, {3, -5}), QPoint(3, -5)},
        {"moved by half a logical pixel", movedBy(from, {-1, 0}), QPoint(-1, 0)},
        {"moved by part of a device pixel", movedBy(from, {0.3, 0}), std::nullopt},
        {"moved by whole pixels and part of one", movedBy(from, {4, 2.5}), std::nullopt},
        {"moved past the view", movedBy(from, {5000, -2}), QPoint(960, -2)},
        {"moved to half a pixel off the grid", movedBy(from, {2, 9 + offGrid}), std::nullopt},
        {"zoomed", from.withCenterZoom(from.center(), 5.5), std::nullopt},
        {"resized", from.withSize(QSizeF(481, 320), 2.0), std::nullopt},
        {"at another pixel ratio", from.withSize(QSizeF(kView), 1.0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MapBackdrop::wholePixelShift(from, c.to), c.shift);
    }
}

// Layers anchored to the map under a moving ring, on both sides of the
// antimeridian: cached land, live dots, a line, markers, and a drawing that
// tells the cameras it is painted with.
class ScrollingBackdropTest : public ::testing::TestWithParam<double> {
protected:
    ScrollingBackdropTest() {
        scene.setBackground(QColor("#102030"));
        scene.setLayers(
            MapSlot::StaticBase,
            {std::make_shared<PolygonLayer>(QList<MapPolygon>{
                {{{-40, 150}, {-40, 180}, {10, 180}, {10, 150}},
                 {{{-20, 160}, {-20, 165}, {-15, 162}}},
                 QColor("#3C3C3C"),
                 QColor("#7A7A7A"),
                 1.5},
                {{{-40, -180}, {-40, -150}, {10, -150}, {10, -180}}, {}, QColor("#4C3C3C")}})});
        QList<MapCircle> dots;
        QList<MapMarker> markers;
        for (int i = 0; i < 120; ++i) {
            const LatLng at{-30.0 + (i * 7) % 37 * 0.77,
                            world_wrap::normalizeLongitude(158.3 + i * 0.61)};
            dots.append({at, 2.0 + i % 5, QColor::fromHsv(i * 3 % 360, 200, 230),
                         QColor(0, 0, 0, 160), i % 3 * 0.75});
            if (i % 9 == 0) {
                markers.append({at, QSizeF(9.5, 7.25), [](QPainter& painter, const QRectF& box) {
                                    painter.setRenderHint(QPainter::Antialiasing);
                                    painter.fillRect(box, QColor(255, 255, 255, 150));
                                }});
            }
        }
        scene.setLayers(
            MapSlot::Stations,
            {std::make_shared<CircleLayer>(dots),
             std::make_shared<PolylineLayer>(
                 QList<MapPolyline>{{{{-25, 155}, {-5, 175.5}, {-12, -170}, {-30, -160}},
                                     QColor(0, 200, 120),
                                     2.5}},
                 PolylineLayerOptions{.caching = MapLayerCaching::Live}),
             std::make_shared<MarkerLayer>(markers),
             std::make_shared<PainterLayer>(
                 [this](QPainter& painter, const MapCamera& camera) {
                     paintedArea += camera.size().width() * camera.size().height();
                     painter.setRenderHint(QPainter::Antialiasing);
                     painter.setPen(QPen(ellipseColour, 1.3));
                     painter.drawEllipse(camera.latLngToScreen({-18.2, 171.3}), 23.3, 11.7);
                 },
                 PainterLayerOptions{.anchoredToMap = true})});
        scene.setLayers(
            MapSlot::Quake,
            {std::make_shared<PainterLayer>(
                [](QPainter& painter, const MapCamera& camera) {
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setPen(QPen(QColor(255, 80, 40, 200), 3.0));
                    painter.drawEllipse(camera.latLngToScreen({-15.0, 175.0}), 20.0, 20.0);
                },
                PainterLayerOptions{.animating = [] { return true; }})});
    }

    MapCamera start() const { return MapCamera({-15.3, 168.7}, 5, QSizeF(kView), GetParam()); }

    QImage frame(MapRenderer& renderer, const MapCamera& at,
                 MapRenderer::Mode mode = MapRenderer::Mode::Sync, bool zoomSettled = true) {
        QImage image(kView * GetParam(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(GetParam());
        image.fill(Qt::magenta);
        QPainter painter(&image);
        paintedArea = 0.0;
        renderer.paint(painter, at, mode, zoomSettled);
        return image;
    }

    // Paints the camera until its backdrop is held.
    void settle(MapRenderer& renderer, const MapCamera& at,
                MapRenderer::Mode mode = MapRenderer::Mode::Sync) {
        ASSERT_TRUE(testing::eventually([&] {
            frame(renderer, at, mode);
            return renderer.lastFrame().fromBackdrop;
        }));
    }

    MapScene scene;
    double paintedArea = 0.0;  // logical pixels of the cameras the recording layer saw
    QColor ellipseColour{255, 220, 0};
};

TEST_P(ScrollingBackdropTest, AScrolledFrameEqualsAFreshRenderingAndPaintsOnlyWhatCameIntoView) {
    const QSize view = kView * GetParam();
    const struct {
        const char* name;
        QPoint shift;  // device pixels
    } steps[] = {
        {"east", {37, 0}},
        {"west", {-29, 0}},
        {"south", {0, 23}},
        {"north", {0, -41}},
        {"both at once", {13, -17}},
        {"the view's edge across the antimeridian", {320, 0}},
        {"the centre across the antimeridian", {320, 5}},
        {"back west and on", {-77, 0}},
        {"further than the view is wide", {-1500, 40}},
        {"further than the view is high", {3, -900}},
    };
    MapRenderer renderer(scene);
    MapCamera camera = start();
    settle(renderer, camera);
    double eastmost = camera.center().longitude;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        camera = movedBy(camera, step.shift);
        const QImage shown = frame(renderer, camera);
        const int across = std::min(std::abs(step.shift.x()), view.width());
        const int down = std::min(std::abs(step.shift.y()), view.height());
        const qint64 exposed = across >= view.width() || down >= view.height()
                                   ? qint64(view.width()) * view.height()
                                   : qint64(across) * view.height() + qint64(down) * view.width() -
                                         qint64(across) * down;
        EXPECT_TRUE(renderer.lastFrame().fromBackdrop);
        EXPECT_EQ(renderer.lastFrame().stripPixels, exposed);
        if (exposed < view.width() * view.height() / 4) {
            EXPECT_LT(paintedArea, kView.width() * kView.height() / 2);
        }
        EXPECT_EQ(differingPixels(shown, renderToImage(scene, camera, GetParam())), 0);
        eastmost = std::max(eastmost, camera.center().longitude);
    }
    EXPECT_GT(eastmost, 180.0);
}

// After a change among the stations the backdrop holds only what lies under
// it; once the stations held still for two frames it takes them in, and the
// frames after paint only what comes into view, while a change to them shows
// at once.
TEST_P(ScrollingBackdropTest, LayersAboveTheBackdropJoinItOnceTheyHeldStill) {
    const double view = kView.width() * kView.height();
    enum class Recorder { PaintsTheView, PaintsLittle };
    const struct {
        const char* name;
        QPoint shift;  // device pixels
        std::function<void()> change;
        bool copied;  // from the backdrop: not composed
        Recorder recorder;
    } steps[] = {
        {"the dots change",
         {},
         [&] { scene.requestRepaint(*scene.layers(MapSlot::Stations)[0]); },
         false,
         Recorder::PaintsTheView},
        {"held still for a frame", {7, -3}, [] {}, true, Recorder::PaintsTheView},
        {"for two: taken in while scrolling", {-5, 2}, [] {}, true, Recorder::PaintsTheView},
        {"scrolled on", {-11, 5}, [] {}, true, Recorder::PaintsLittle},
        {"still", {}, [] {}, true, Recorder::PaintsLittle},
        {"the recording layer changes",
         {4, 0},
         [&] {
             ellipseColour = QColor(0, 220, 255);
             scene.requestRepaint(*scene.layers(MapSlot::Stations)[3]);
         },
         false,
         Recorder::PaintsTheView},
        {"held still for a frame, the camera still", {}, [] {}, true, Recorder::PaintsTheView},
        {"for two: taken in", {}, [] {}, true, Recorder::PaintsTheView},
        {"still again", {}, [] {}, true, Recorder::PaintsLittle},
    };
    MapRenderer renderer(scene);
    MapCamera camera = start();
    settle(renderer, camera);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        if (!step.shift.isNull()) {
            camera = movedBy(camera, step.shift);
        }
        const QImage shown = frame(renderer, camera);
        EXPECT_EQ(renderer.lastFrame().fromBackdrop, step.copied);
        if (step.recorder == Recorder::PaintsTheView) {
            EXPECT_GE(paintedArea, view);
        } else {
            EXPECT_LT(paintedArea, view / 4);
        }
        EXPECT_EQ(differingPixels(shown, renderToImage(scene, camera, GetParam())), 0);
    }
}

// A view that cannot be scrolled exactly is painted as a fresh one would be,
// with nothing painted as strips.
TEST_P(ScrollingBackdropTest, AViewThatCannotScrollExactlyIsPaintedWhole) {
    const struct {
        const char* name;
        QPointF shift;  // device pixels
        bool anchored;  // the layer added under the moving ones
    } cases[] = {
        {"a layer not anchored to the map", {5, 0}, false},
        {"a pan by part of a pixel", {0.25, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene.setLayers(MapSlot::Cities,
                        {std::make_shared<PainterLayer>(
                            [](QPainter& painter, const MapCamera& camera) {
                                painter.fillRect(
                                    QRectF(camera.latLngToScreen({-12.0, 166.0}), QSizeF(30, 20)),
                                    QColor(90, 0, 160));
                            },
                            PainterLayerOptions{.anchoredToMap = c.anchored})});
        MapRenderer renderer(scene);
        settle(renderer, start());
        const MapCamera to = movedBy(start(), c.shift);
        const QImage shown = frame(renderer, to);
        EXPECT_EQ(renderer.lastFrame().stripPixels, 0);
        EXPECT_EQ(differingPixels(shown, renderToImage(scene, to, GetParam())), 0);
    }
}

// Tiles still on their way leave a strip of stand-ins or background: the
// frame shows it, but no later frame copies it as the map's picture.
TEST_P(ScrollingBackdropTest, AStripWithMissingTilesIsNeverKept) {
    renderToImage(scene, start(), GetParam());  // the start's tiles only
    MapRenderer renderer(scene);
    settle(renderer, start(), MapRenderer::Mode::Async);
    const MapCamera far = movedBy(start(), QPointF(300, 0) * GetParam());
    frame(renderer, far, MapRenderer::Mode::Async);
    EXPECT_GT(renderer.lastFrame().stripPixels, 0);
    EXPECT_GT(renderer.lastFrame().missingTiles, 0);

    QImage shown;
    ASSERT_TRUE(testing::eventually([&] {
        shown = frame(renderer, far, MapRenderer::Mode::Async);
        return renderer.lastFrame().fromBackdrop;
    }));
    EXPECT_EQ(differingPixels(shown, renderToImage(scene, far, GetParam())), 0);
}

// A scroll asks ahead for the tiles next to the strips it paints: a scroll on
// into the next column of tiles finds them made and goes on scrolling, where
// a strip of stand-ins would be shown once and the backdrop composed anew.
TEST_P(ScrollingBackdropTest, AStripFindsTheTilesBeyondTheLastStripMade) {
    renderToImage(scene, start(), GetParam());  // the start's tiles only
    MapRenderer renderer(scene);
    settle(renderer, start(), MapRenderer::Mode::Async);
    MapCamera camera = movedBy(start(), {1, 0});
    frame(renderer, camera, MapRenderer::Mode::Async);
    ASSERT_EQ(renderer.lastFrame().missingTiles, 0);
    ASSERT_TRUE(testing::eventually([&] { return scene.tileCache().pendingCount() == 0; }));

    // Short of a tile's width further east: the view's edge lies in the column beyond.
    const double tile = MapTileGrid(camera.zoom(), GetParam()).tileWidth() * GetParam();
    camera = movedBy(camera, {std::floor(tile) - 1, 0});
    const QImage shown = frame(renderer, camera, MapRenderer::Mode::Async);
    EXPECT_TRUE(renderer.lastFrame().fromBackdrop);
    EXPECT_GT(renderer.lastFrame().stripPixels, 0);
    EXPECT_EQ(renderer.lastFrame().missingTiles, 0);
    EXPECT_EQ(differingPixels(shown, renderToImage(scene, camera, GetParam())), 0);
}

// A zoom after a scroll stands in every tile the view showed, not only the
// strips' tiles: as a view that never scrolled would.
TEST_P(ScrollingBackdropTest, AZoomAfterAScrollStandsInTheWholeView) {
    renderToImage(scene, start(), GetParam());
    const MapCamera scrolled = movedBy(start(), QPointF(-40, 15));
    renderToImage(scene, scrolled, GetParam());
    MapRenderer scrolling(scene);
    ASSERT_TRUE(testing::eventually([&] {
        frame(scrolling, start(), MapRenderer::Mode::Async);
        return scrolling.lastFrame().fromBackdrop;
    }));
    frame(scrolling, scrolled, MapRenderer::Mode::Async);
    ASSERT_GT(scrolling.lastFrame().stripPixels, 0);
    MapRenderer plain(scene);
    frame(plain, scrolled, MapRenderer::Mode::Async);

    const MapCamera zoomed = scrolled.withCenterZoom(scrolled.center(), 5.4);
    const QImage expected = frame(plain, zoomed, MapRenderer::Mode::Async, false);
    const QImage shown = frame(scrolling, zoomed, MapRenderer::Mode::Async, false);
    EXPECT_GT(scrolling.lastFrame().scaledTiles, 0);
    EXPECT_EQ(scrolling.lastFrame().scaledTiles, plain.lastFrame().scaledTiles);
    EXPECT_EQ(differingPixels(shown, expected), 0);
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, ScrollingBackdropTest, ::testing::Values(1.0, 2.0));

}  // namespace
}  // namespace varnek
