#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "map/kit/layers/circle_layer.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/layers/polygon_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/map_crs.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/render/map_tile_cache.h"
#include "support/eventually.h"

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <atomic>

namespace varnek {
namespace {

// Paints frames as the widget does, into an image.
struct Frames {
    explicit Frames(MapScene& scene) : renderer(scene), image(768, 512, QImage::Format_RGB32) {}

    const MapFrameStats& paint(const MapCamera& camera, bool zoomSettled = true) {
        QPainter painter(&image);
        renderer.paint(painter, camera, MapRenderer::Mode::Async, zoomSettled);
        return renderer.lastFrame();
    }

    MapRenderer renderer;
    QImage image;
};

class TileCacheTest : public ::testing::Test {
protected:
    TileCacheTest() {
        scene.setLayers(
            MapSlot::StaticBase,
            {std::make_shared<PolygonLayer>(QList<MapPolygon>{
                {{{-60, -170}, {-60, 170}, {70, 170}, {70, -170}}, {}, QColor("#3C3C3C")}})});
    }

    void waitForWorkers() {
        ASSERT_TRUE(testing::eventually([&] { return scene.tileCache().pendingCount() == 0; }));
    }

    // At zoom 4 the world is 16 tiles of 256 px; this camera's corner sits on a
    // tile corner, so a 768 × 512 view needs columns 4..7 and rows 4..6.
    MapCamera alignedCamera() const {
        const MapCamera probe({0, 0}, 4, QSizeF(768, 512));
        return probe.withCenterZoom(probe.unproject(QPointF(1024 + 384, 1024 + 256)), 4);
    }

    // The aligned view at the pixel ratio, painted once its tiles are all made.
    MapCamera showWhole(Frames& frames, double ratio) {
        frames.image = QImage(QSize(768, 512) * ratio, QImage::Format_RGB32);
        frames.image.setDevicePixelRatio(ratio);
        const MapCamera whole = alignedCamera().withSize(QSizeF(768, 512), ratio);
        frames.paint(whole);
        waitForWorkers();
        frames.paint(whole);
        return whole;
    }

    MapScene scene;
};

TEST_F(TileCacheTest, PanRasterisesOnlyTheTilesComingIntoView) {
    Frames frames(scene);
    const MapCamera camera = alignedCamera();
    EXPECT_EQ(frames.paint(camera).missingTiles, 12);
    waitForWorkers();
    EXPECT_EQ(scene.tileCache().rasterisedCount(), 12);
    EXPECT_EQ(frames.paint(camera).exactTiles, 12);

    const MapCamera panned = camera.withCenterZoom(
        camera.unproject(camera.project(camera.center()) + QPointF(256, 0)), camera.zoom());
    const MapFrameStats& afterPan = frames.paint(panned);
    EXPECT_EQ(afterPan.missingTiles, 3);
    EXPECT_EQ(afterPan.exactTiles, 9);
    waitForWorkers();
    EXPECT_EQ(scene.tileCache().rasterisedCount(), 15);
    EXPECT_EQ(frames.paint(panned).exactTiles, 12);
    // Live layers never make tiles.
    scene.setLayers(MapSlot::Stations,
                    {std::make_shared<CircleLayer>(QList<MapCircle>{{{0, 0}, 5, Qt::red}})});
    frames.paint(panned);
    EXPECT_EQ(scene.tileCache().pendingCount(), 0);
}

// A frame asks the workers for its missing tiles only once it is painted:
// started at once, on a busy core they would take their share of it from the
// layers painted after the tiles.
TEST_F(TileCacheTest, TheWorkersAreAskedForTilesOnlyOnceTheFrameIsPainted) {
    int pendingWhilePainting = -1;
    scene.setLayers(MapSlot::Stations,
                    {std::make_shared<PainterLayer>([&](QPainter&, const MapCamera&) {
                        pendingWhilePainting = scene.tileCache().pendingCount();
                    })});
    Frames frames(scene);
    EXPECT_EQ(frames.paint(alignedCamera()).missingTiles, 12);
    EXPECT_EQ(pendingWhilePainting, 0);
    EXPECT_EQ(scene.tileCache().pendingCount(), 12);
    waitForWorkers();
    EXPECT_EQ(frames.paint(alignedCamera()).exactTiles, 12);
}

TEST_F(TileCacheTest, ZoomChangeDrawsTheOldTilesScaledUntilTheNewOnesArrive) {
    Frames frames(scene);
    frames.paint(alignedCamera());
    waitForWorkers();
    frames.paint(alignedCamera());
    const int before = scene.tileCache().rasterisedCount();

    const MapCamera zoomed = alignedCamera().withCenterZoom(alignedCamera().center(), 4.5);
    const QPointF land(384, 256);
    for (int frame = 0; frame < 3; ++frame) {
        const MapFrameStats& stats = frames.paint(zoomed, false);
        EXPECT_EQ(stats.exactTiles, 0);
        EXPECT_GT(stats.scaledTiles, 0);
        EXPECT_EQ(frames.image.pixelColor(land.toPoint()), QColor("#3C3C3C"));
    }
    EXPECT_EQ(scene.tileCache().rasterisedCount(), before);
    EXPECT_EQ(scene.tileCache().pendingCount(), 0);

    // Settled: the new tiles are asked for; old ones stand in until they come.
    EXPECT_GT(frames.paint(zoomed).scaledTiles, 0);
    waitForWorkers();
    const MapFrameStats& settled = frames.paint(zoomed);
    EXPECT_EQ(settled.scaledTiles, 0);
    EXPECT_EQ(settled.missingTiles, 0);
    EXPECT_GT(scene.tileCache().rasterisedCount(), before);
}

// Once the view is whole at its new zoom, the old zoom's tiles go, although
// the budget had room for them: a later zoom stands in from the tiles shown.
TEST_F(TileCacheTest, AViewWholeAtANewZoomKeepsOnlyThatZoomsTiles) {
    Frames frames(scene);
    const MapCamera whole = showWhole(frames, 1.0);
    const qint64 oldZoomBytes = scene.tileCache().bytes();

    const MapCamera zoomed = whole.withCenterZoom(whole.center(), 4.5);
    frames.paint(zoomed);
    waitForWorkers();
    const MapFrameStats& zoomedWhole = frames.paint(zoomed);
    ASSERT_TRUE(isWhole(zoomedWhole));
    constexpr qint64 kLargestTileBytes = 258 * 258 * 4;
    EXPECT_LE(scene.tileCache().bytes(), zoomedWhole.exactTiles * kLargestTileBytes);
    EXPECT_GT(scene.tileCache().byteBudget(), scene.tileCache().bytes() + oldZoomBytes);

    // Zooming back out, the frames stand in from the tiles they show.
    const MapFrameStats& back = frames.paint(whole, false);
    EXPECT_GT(back.scaledTiles, 0);
    EXPECT_EQ(back.exactTiles, 0);
}

// Only the bottom run of cached layers is opaque: a run above a live layer
// shows what lies below wherever it draws nothing.
TEST_F(TileCacheTest, ACachedRunAboveALiveLayerLetsItShowThrough) {
    scene.setLayers(MapSlot::Stations,
                    {std::make_shared<CircleLayer>(QList<MapCircle>{{{0, 0}, 40, Qt::red}})});
    scene.setLayers(MapSlot::Hypo, {std::make_shared<PolygonLayer>(QList<MapPolygon>{
                                       {{{5, 5}, {5, 10}, {10, 10}, {10, 5}}, {}, Qt::blue}})});
    const MapCamera camera({0, 0}, 4, QSizeF(768, 512));
    const QImage image = renderToImage(scene, camera, 2.0);
    const auto at = [&](LatLng point) { return (camera.latLngToScreen(point) * 2.0).toPoint(); };
    EXPECT_EQ(image.pixelColor(at({0, 0})), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(at({7.5, 7.5})), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(at({-20, -20})), QColor("#3C3C3C"));
    // Of the upper run's tiles only the one or few the square crosses draw
    // anything and keep their pixels.
    EXPECT_LE(scene.tileCache().bytes(), 4 * 258 * 258 * 4);
}

// A frame over whole tiles fills no background; wherever they leave a gap,
// or no cached layer is at the bottom, the background must cover what the
// image held before.
const QColor kStale(Qt::magenta);

// The pixels a frame left as the image held them before.
int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

int staleLeft(const QImage& image) {
    return pixelsOf(image, kStale);
}

TEST_F(TileCacheTest, EveryPixelOfAFrameIsPaintedWithOrWithoutTiles) {
    const QColor stale = kStale;
    Frames frames(scene);
    const auto paintOverStale = [&](const MapCamera& camera) {
        frames.image.fill(stale);
        frames.paint(camera);
        return staleLeft(frames.image);
    };
    const MapCamera whole = alignedCamera();
    EXPECT_EQ(paintOverStale(whole), 0) << "tiles still missing";
    waitForWorkers();
    EXPECT_EQ(paintOverStale(whole), 0) << "whole tiles";
    EXPECT_EQ(frames.renderer.lastFrame().exactTiles, 12);
    // Tiles of two world copies placed at a fractional zoom leave no seam.
    const MapCamera seam({10, 179.9}, 4.37, QSizeF(768, 512));
    paintOverStale(seam);
    waitForWorkers();
    EXPECT_EQ(paintOverStale(seam), 0) << "across the antimeridian";
    EXPECT_EQ(frames.renderer.lastFrame().missingTiles, 0);
    // At zoom 1 the world is 512 px tall, the view 600: rows above and below it.
    const MapCamera small({0, 0}, 1, QSizeF(768, 600));
    frames.image = QImage(768, 600, QImage::Format_RGB32);
    paintOverStale(small);
    waitForWorkers();
    EXPECT_EQ(paintOverStale(small), 0) << "beyond the world";
    EXPECT_EQ(frames.renderer.lastFrame().missingTiles, 0);

    scene.setLayers(MapSlot::StaticBase, {});
    scene.setLayers(MapSlot::Stations,
                    {std::make_shared<CircleLayer>(QList<MapCircle>{{{0, 0}, 5, Qt::red}})});
    EXPECT_EQ(paintOverStale(small), 0) << "only live layers";
}

// While the zoom moves, the old tiles stand in, scaled, and the background is
// filled only where they leave the view open: zooming in they cover it all,
// zooming out they leave a border; no pixel may keep what it held before.
TEST_F(TileCacheTest, StandInTilesAndTheBackgroundLeaveNoPixelUnpainted) {
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        Frames frames(scene);
        const MapCamera whole = showWhole(frames, ratio);
        for (const double zoom : {4.45, 3.7}) {
            SCOPED_TRACE(zoom);
            frames.image.fill(kStale);
            const MapFrameStats& stats =
                frames.paint(whole.withCenterZoom(whole.center(), zoom), false);
            EXPECT_GT(stats.scaledTiles, 0);
            EXPECT_EQ(stats.exactTiles, 0);
            EXPECT_EQ(staleLeft(frames.image), 0);
        }
    }
}

// Once most new tiles are in, an old tile is drawn only if it still shows
// where new ones are missing: a scaled tile costs several copies' time, and
// one drawn under a new tile is wasted. The view must still be whole.
TEST_F(TileCacheTest, StandInsAreDrawnOnlyWhereNewTilesAreMissing) {
    struct Expected {
        double ratio;
        int standInsZoomed;
        int missingStepped;
        int standInsStepped;
    };
    // At ratio 1 the tiles are 256 px: zoomed in by √2 (23 columns of
    // 251.85 px), the old tiles of columns 4..6 and rows 4..5 fill the view;
    // a step of 150 px brings in column 10 of new tiles, which the workers
    // have not made yet and which lies under the old column 6 alone. At
    // ratio 2 they are 128 px: old columns 8..13 and rows 8..11 fill the
    // view, the step brings in the 5 tiles of new column 19 (of 45), under
    // the old column 13 alone.
    for (const Expected& expected : {Expected{1.0, 6, 3, 2}, Expected{2.0, 24, 5, 4}}) {
        SCOPED_TRACE(expected.ratio);
        Frames frames(scene);
        const MapCamera whole = showWhole(frames, expected.ratio);

        const MapCamera zoomed = whole.withCenterZoom(whole.center(), 4.5);
        EXPECT_EQ(frames.paint(zoomed).scaledTiles, expected.standInsZoomed);
        waitForWorkers();
        const MapCamera stepped = zoomed.withCenterZoom(
            zoomed.unproject(zoomed.project(zoomed.center()) + QPointF(150, 0)), 4.5);
        frames.image.fill(kStale);
        const MapFrameStats& stats = frames.paint(stepped);
        EXPECT_EQ(stats.missingTiles, expected.missingStepped);
        EXPECT_GT(stats.exactTiles, 0);
        EXPECT_EQ(stats.scaledTiles, expected.standInsStepped);
        EXPECT_EQ(staleLeft(frames.image), 0);
        const QPoint rightEdge(static_cast<int>(767 * expected.ratio),
                               static_cast<int>(256 * expected.ratio));
        EXPECT_EQ(frames.image.pixelColor(rightEdge), QColor("#3C3C3C"));
        waitForWorkers();
    }
}

// Open sea and the inside of land fill whole tiles with one colour: such a
// tile keeps one pixel of it, one with an edge in it keeps all its pixels,
// and frames show both alike.
TEST_F(TileCacheTest, ATileOfOneColourKeepsOnePixelOfIt) {
    constexpr qint64 kPixelBytes = 4;
    const QColor land("#3C3C3C");
    const QColor lake(Qt::blue);
    const MapPolygon landPolygon{{{-60, -170}, {-60, 170}, {70, 170}, {70, -170}}, {}, land};
    // Within one tile at both ratios: column 5 and row 5 of 16 at ratio 1,
    // column 10 and row 11 of 32 at ratio 2.
    const MapPolygon lakePolygon{{{43, -65}, {43, -60}, {47, -60}, {47, -65}}, {}, lake};
    const LatLng lakeCentre{45, -62.5};
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        scene.setLayers(MapSlot::StaticBase,
                        {std::make_shared<PolygonLayer>(QList<MapPolygon>{landPolygon})});
        Frames frames(scene);
        const MapCamera whole = showWhole(frames, ratio);
        const int tiles = frames.renderer.lastFrame().exactTiles;
        EXPECT_EQ(scene.tileCache().bytes(), tiles * kPixelBytes);
        EXPECT_EQ(pixelsOf(frames.image, land), frames.image.width() * frames.image.height());

        const qint64 landOnlyBytes = scene.tileCache().bytes();
        scene.setLayers(
            MapSlot::StaticBase,
            {std::make_shared<PolygonLayer>(QList<MapPolygon>{landPolygon, lakePolygon})});
        frames.paint(whole);
        waitForWorkers();
        frames.image.fill(kStale);
        EXPECT_EQ(frames.paint(whole).exactTiles, tiles);
        const qint64 lakeTileBytes =
            scene.tileCache().bytes() - landOnlyBytes - (tiles - 1) * kPixelBytes;
        EXPECT_GE(lakeTileBytes, 256 * 256 * kPixelBytes);
        EXPECT_LE(lakeTileBytes, 258 * 258 * kPixelBytes);
        EXPECT_EQ(staleLeft(frames.image), 0);
        EXPECT_EQ(frames.image.pixelColor((whole.latLngToScreen(lakeCentre) * ratio).toPoint()),
                  lake);
        EXPECT_EQ(frames.image.pixelColor(QPoint(0, 0)), land);
    }
}

// Tiles are about 256 device pixels at any pixel ratio: at ratio 2, tiles of
// 512 would overhang the view by a quarter more of its memory.
TEST(MapTileGrid, TilesAreAbout256DevicePixelsWhateverThePixelRatio) {
    for (const double ratio : {1.0, 1.5, 2.0, 3.0}) {
        for (const double zoom : {2.0, 4.5, 7.3}) {
            SCOPED_TRACE(QStringLiteral("ratio %1 zoom %2").arg(ratio).arg(zoom).toStdString());
            const MapTileGrid grid(zoom, ratio);
            const int device = grid.deviceEdge(1) - grid.deviceEdge(0);
            EXPECT_NEAR(device, 256, 256 * 0.1);
            EXPECT_NEAR(grid.tileWidth() * grid.count(), MapCrs::scale(zoom), 1e-6);
        }
    }
}

// The map copies opaque stand-ins itself; Qt draws them into a target it
// cannot write straight (here non-premultiplied). Both frames of a moving
// zoom must show the same old tiles at the same places: a pixel may differ
// only where the two round a tile's edge or a pixel centre apart, and then it
// shows what Qt shows a pixel away. A seam, a stale or misplaced tile would
// break that.
TEST(MapStandIns, TheMapsOwnScaledCopyShowsWhatQtShowsWithinAPixel) {
    // A checkerboard of 2° squares: edges everywhere a tile is cut.
    QList<MapPolygon> squares;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 16; ++column) {
            const double south = 20 + 2 * row;
            const double west = 124 + 2 * column;
            squares.append(
                {{{south, west}, {south, west + 2}, {south + 2, west + 2}, {south + 2, west}},
                 {},
                 (row + column) % 2 == 0 ? QColor("#3C3C3C") : QColor("#2060A0")});
        }
    }
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        MapScene scene;
        scene.setLayers(MapSlot::StaticBase, {std::make_shared<PolygonLayer>(squares)});
        const MapCamera start =
            MapCamera({32, 140}, 5, QSizeF(400, 300)).withSize(QSizeF(400, 300), ratio);
        const auto target = [ratio](QImage::Format format) {
            QImage image(QSize(400, 300) * ratio, format);
            image.setDevicePixelRatio(ratio);
            return image;
        };
        QImage ours = target(QImage::Format_RGB32);
        QImage qts = target(QImage::Format_ARGB32);
        MapRenderer oursRenderer(scene);
        MapRenderer qtRenderer(scene);
        const auto paint = [](MapRenderer& renderer, QImage& image, const MapCamera& camera,
                              bool zoomSettled) {
            QPainter painter(&image);
            renderer.paint(painter, camera, MapRenderer::Mode::Async, zoomSettled);
            return renderer.lastFrame();
        };
        paint(oursRenderer, ours, start, true);
        ASSERT_TRUE(testing::eventually([&] { return scene.tileCache().pendingCount() == 0; }));
        ASSERT_TRUE(isWhole(paint(oursRenderer, ours, start, true)));
        ASSERT_TRUE(isWhole(paint(qtRenderer, qts, start, true)));

        const MapCamera zoomed = start.withCenterZoom(start.center(), 5.6);
        const MapFrameStats stats = paint(oursRenderer, ours, zoomed, false);
        ASSERT_EQ(stats.exactTiles, 0);
        ASSERT_GT(stats.scaledTiles, 1);
        ASSERT_EQ(paint(qtRenderer, qts, zoomed, false).scaledTiles, stats.scaledTiles);
        int differing = 0;
        for (int y = 0; y < ours.height(); ++y) {
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb mine = ours.pixel(x, y) | 0xff000000;
                if (mine == (qts.pixel(x, y) | 0xff000000)) {
                    continue;
                }
                ++differing;
                bool nearby = false;
                for (int dy = -1; dy <= 1 && !nearby; ++dy) {
                    for (int dx = -1; dx <= 1 && !nearby; ++dx) {
                        const QPoint at(x + dx, y + dy);
                        nearby = qts.rect().contains(at) && (qts.pixel(at) | 0xff000000) == mine;
                    }
                }
                ASSERT_TRUE(nearby) << x << "," << y;
            }
        }
        EXPECT_LT(differing, ours.width() * ours.height() / 20);
    }
}

// A view keeps its own tiles and a quarter of a view more, in tiles of 257
// device pixels at either ratio (a 768 × 512 view touches at most 4 × 3 of
// them at ratio 1 and 7 × 5 at ratio 2).
TEST(MapTileCacheBudget, KeepsTheViewsTilesAndAQuarterViewMoreWhateverThePixelRatio) {
    struct Kept {
        qint64 tiles;
        int made;
        bool viewKept;
    };
    const auto panAcross = [](double ratio) {
        MapScene scene;
        // Shaded across each tile, so that no tile is of one colour and every one keeps its pixels.
        scene.setLayers(MapSlot::StaticBase,
                        {std::make_shared<PainterLayer>(
                            [](QPainter& painter, const MapCamera& camera) {
                                const QRectF view(QPointF(0, 0), camera.size());
                                QLinearGradient shade(view.topLeft(), view.bottomRight());
                                shade.setColorAt(0, Qt::black);
                                shade.setColorAt(1, Qt::white);
                                painter.fillRect(view, shade);
                            },
                            PainterLayerOptions{.caching = MapLayerCaching::Cached})});
        const MapCamera start({0, 0}, 6, QSizeF(768, 512));
        const auto view = [&start](int i) {
            return start.withCenterZoom(
                start.unproject(start.project(start.center()) + QPointF(768.0 * i, 0)), 6);
        };
        for (int i = 0; i < 6; ++i) {
            renderToImage(scene, view(i), ratio);
        }
        const int made = scene.tileCache().rasterisedCount();
        renderToImage(scene, view(5), ratio);
        constexpr qint64 kEdge = 257;
        return Kept{scene.tileCache().bytes() / (kEdge * kEdge * 4), made,
                    scene.tileCache().rasterisedCount() == made};
    };
    const Kept one = panAcross(1.0);
    const Kept two = panAcross(2.0);
    EXPECT_TRUE(one.viewKept);
    EXPECT_TRUE(two.viewKept);
    EXPECT_EQ(one.tiles, 15);
    EXPECT_EQ(two.tiles, 43);
    EXPECT_LT(one.tiles, one.made);
    EXPECT_LT(two.tiles, two.made);
}

// The budget bounds how much of the map is kept: a tile of one colour, which
// keeps a single pixel, counts for all the pixels it covers.
TEST(MapTileCache, EvictsTheLeastRecentlyUsedOverItsByteBudget) {
    struct Case {
        const char* name;
        MapTile tile;  // covers 64 × 64 pixels, 16 KiB
        qint64 bytes;
    };
    MapTile whole;
    whole.image = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
    MapTile oneColour;
    oneColour.image = QImage(1, 1, QImage::Format_RGB32);
    oneColour.solidSize = QSize(64, 64);
    for (const Case& c : {Case{"whole", whole, 16 * 1024}, Case{"one colour", oneColour, 4}}) {
        SCOPED_TRACE(c.name);
        MapTileCache cache(40 * 1024);
        const auto key = [](int x) { return MapTileKey{1, 4'000'000, 100, x, 0}; };
        cache.insert(key(0), c.tile);
        cache.insert(key(1), c.tile);
        ASSERT_NE(cache.find(key(0)), nullptr);  // 0 is now the most recent
        cache.insert(key(2), c.tile);
        EXPECT_EQ(cache.find(key(1)), nullptr);
        EXPECT_NE(cache.find(key(0)), nullptr);
        EXPECT_NE(cache.find(key(2)), nullptr);
        EXPECT_EQ(cache.bytes(), 2 * c.bytes);
    }
}

#ifdef Q_OS_LINUX
TEST(MapTileCacheWorkers, RasteriseAtALowerPriorityThanTheUiThread) {
    MapTileCache cache;
    constexpr int kUnset = -100;
    std::atomic<int> workerNiceness{kUnset};
    cache.request(MapTileKey{1, 0, 100, 0, 0}, [&] {
        workerNiceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        return MapTile{};
    });
    ASSERT_TRUE(testing::eventually([&] { return workerNiceness != kUnset; }));
    EXPECT_GT(workerNiceness.load(), getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
}
#endif

}  // namespace
}  // namespace varnek
