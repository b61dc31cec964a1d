#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_layer.h"
#include "map/kit/tiles/tile_range.h"
#include "map/kit/widget/map_controller.h"
#include "scripted_tiles.h"
#include "support/eventually.h"

namespace varnek {
namespace {

using testing::ScriptedTiles;

struct TileLayerTest : ::testing::Test {
    MapScene scene;
    MapController controller{MapCamera({0.0, 0.0}, 3.0, QSizeF(512, 512)), 0.0, 20.0};
    std::shared_ptr<ScriptedTiles> tiles = std::make_shared<ScriptedTiles>();

    ~TileLayerTest() override { tiles->answerOpen(); }

    std::unique_ptr<TileLayer> makeLayer(TileLayerOptions options = {}) {
        options.provider = tiles;
        auto layer = std::make_unique<TileLayer>(scene, controller, std::move(options));
        scene.setLayers(MapSlot::StreetBasemap, {layer->drawing()});
        return layer;
    }

    QImage frame() {
        QImage image(controller.camera().size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        scene.setBackground(Qt::transparent);
        QPainter painter(&image);
        MapRenderer(scene).paint(painter, controller.camera(), MapRenderer::Mode::Sync);
        return image;
    }
};

TEST(TileRange, CountsEachColumnOnceAndOverlapsAcrossTheSeam) {
    // Zoom 1 is 512 px wide: a 1,500 px view shows the world three times.
    const TileRange wide = tile_range::visible(MapCamera({0.0, 0.0}, 1.0, QSizeF(1500, 300)), 1);
    EXPECT_EQ(wide.columns(), 2);
    EXPECT_EQ(wide.firstRow, 0);
    EXPECT_EQ(wide.lastRow, 1);
    // Columns 6, 7 and (wrapped) 8 = 0 of zoom 3.
    const TileRange seam{.z = 3, .firstColumn = 6, .lastColumn = 8, .firstRow = 2, .lastRow = 3};
    struct Case {
        TileCoordinates other;
        bool overlaps;
    };
    for (const Case& c :
         {Case{{3, 1, 2}, true},     // zoom 2 column 3 = columns 6, 7
          Case{{0, 1, 2}, true},     // zoom 2 column 0 = columns 0, 1 past the seam
          Case{{1, 1, 2}, false},    // columns 2, 3
          Case{{3, 0, 2}, false},    // rows 0, 1
          Case{{15, 4, 4}, true},    // zoom 4 halves of column 7
          Case{{0, 4, 4}, true},     // zoom 4 half of column 0
          Case{{1, 0, 1}, true}}) {  // zoom 1 column 1 = columns 4..7, over the seam
        EXPECT_EQ(tile_range::overlaps(seam, c.other), c.overlaps)
            << c.other.x << "/" << c.other.y << "/" << c.other.z;
    }
    EXPECT_EQ(tile_range::nativeZoom(15.5, 2, 16), 16);
    EXPECT_EQ(tile_range::nativeZoom(15.4, 2, 15), 15);
    EXPECT_EQ(tile_range::nativeZoom(1.0, 2, 15), 2);
}

TEST_F(TileLayerTest, AsksForEveryTileOfTheViewOnceAcrossWorldCopies) {
    controller.move({0.0, 179.0}, 2.0);              // the view runs over the antimeridian
    controller.setViewSize(QSizeF(2600, 300), 1.0);  // and is wider than two worlds
    const auto layer = makeLayer();
    EXPECT_EQ(layer->tileZoom(), 2);
    // Each of the 4 columns once, rows 1 and 2 around the equator, all wrapped.
    ASSERT_EQ(tiles->requests.size(), 8u);
    for (const auto& request : tiles->requests) {
        EXPECT_EQ(request.tile, request.tile.wrapped());
        EXPECT_TRUE(request.tile.y == 1 || request.tile.y == 2);
    }
    tiles->answerAll(2, Qt::red);
    EXPECT_TRUE(layer->isSettled());
    // Every world copy is drawn from the same tiles.
    const QImage image = frame();
    for (int x : {10, 1300, 2590}) {
        EXPECT_EQ(image.pixelColor(x, 150), QColor(Qt::red)) << x;
    }
    // A pan inside the same tiles asks for nothing new.
    controller.move({0.0, 170.0}, 2.0);
    EXPECT_EQ(tiles->requests.size(), 8u);
}

TEST_F(TileLayerTest, ShowsThePreviousZoomUntilTheNewTilesHaveArrived) {
    const auto layer = makeLayer();
    tiles->answerAll(3, Qt::red);
    controller.move({0.0, 0.0}, 4.0);
    EXPECT_EQ(layer->tileZoom(), 4);
    ASSERT_EQ(tiles->requestsAt(4), 4);  // columns and rows 7 and 8
    EXPECT_GT(frame().pixelColor(100, 100).red(), 200);
    // The new north-west tile fails; the old zoom still shows under it.
    for (auto& request : tiles->requests) {
        if (request.tile == TileCoordinates{7, 7, 4}) {
            request.answer->resolve(TileImageLoad{.error = QStringLiteral("refused")});
        }
    }
    tiles->answerAll(4, Qt::blue);
    const QImage shown = frame();
    EXPECT_GT(shown.pixelColor(100, 100).red(), 200);
    EXPECT_GT(shown.pixelColor(400, 400).blue(), 200);
    EXPECT_EQ(shown.pixelColor(400, 400).red(), 0);
}

TEST_F(TileLayerTest, DropsTheOldZoomOnceEveryNewTileIsShown) {
    const auto layer = makeLayer({.provider = tiles, .opacity = 0.6});
    tiles->answerAll(3, Qt::red);
    EXPECT_NEAR(frame().pixelColor(256, 256).alpha(), 153, 1);  // at 0.6 at once, no fade
    controller.move({0.0, 0.0}, 4.0);
    tiles->answerAll(4, Qt::blue);
    EXPECT_TRUE(
        std::ranges::all_of(layer->tiles(), [](const auto& t) { return t->coordinates().z == 4; }));
    const QColor shown = frame().pixelColor(100, 100);
    EXPECT_NEAR(shown.alpha(), 153, 1);  // nothing of the old zoom under it
    EXPECT_EQ(shown.red(), 0);
}

TEST_F(TileLayerTest, ResetAsksAgainOnlyForTilesWithoutAnImage) {
    TileLayerReset reset;
    QStringList errors;
    int built = 0;
    const auto layer = makeLayer({
        .provider = tiles,
        .reset = &reset,
        .onTileError = [&](const auto&, const QString& error) { errors.append(error); },
        .tileBuilt = [&](const auto&) { ++built; },
    });
    EXPECT_EQ(built, 4);  // 512 px at zoom 3 centred on 0/0: columns 3, 4 and rows 3, 4
    ASSERT_EQ(tiles->requests.size(), 4u);
    tiles->requests[0].answer->resolve(TileImageLoad{.error = QStringLiteral("refused")});
    for (size_t i = 1; i < 4; ++i) {
        tiles->requests[i].answer->resolve(TileImageLoad{.image = ScriptedTiles::solid(Qt::red)});
    }
    runPostedResumes();
    EXPECT_EQ(errors, QStringList{QStringLiteral("refused")});
    EXPECT_EQ(built, 8);

    const TileCoordinates failed = tiles->requests[0].tile;
    reset.send();
    ASSERT_EQ(tiles->requests.size(), 5u);
    EXPECT_EQ(tiles->requests.back().tile, failed);
    EXPECT_EQ(scene.tileImages().size(), 3);
}

TEST_F(TileLayerTest, HidesOutsideItsZoomsAndClampsToTheNativeOnes) {
    const auto layer =
        makeLayer({.provider = tiles, .minZoom = 2.0, .maxZoom = 15.4, .maxNativeZoom = 12});
    controller.move({35.0, 139.0}, 15.4);
    EXPECT_EQ(layer->tileZoom(), 12);
    EXPECT_GT(tiles->requestsAt(12), 0);
    EXPECT_EQ(tiles->requests.size(), size_t(tiles->requestsAt(3) + tiles->requestsAt(12)));
    const size_t asked = tiles->requests.size();
    controller.move({35.0, 139.0}, 1.0);
    EXPECT_EQ(layer->tileZoom(), std::nullopt);
    EXPECT_TRUE(layer->tiles().isEmpty());
    EXPECT_EQ(tiles->requests.size(), asked);
}

// A pan by whole device pixels over a still map holds the tile layer's pixels and paints only
// what comes into view: the layer's drawing, tiles scaled and translucent over the tiles of
// another zoom, must be what a fresh rendering shows, strip by strip and after tiles leave.
class TileLayerScrollTest : public TileLayerTest, public ::testing::WithParamInterface<double> {
protected:
    TileLayerScrollTest() {
        scene.setBackground(QColor("#E0E0E0"));
        controller.setViewSize(QSizeF(480, 320), GetParam());
    }

    // A translucent picture of its own per tile, with detail finer than a pixel of the view.
    static QImage picture(TileCoordinates tile) {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                image.setPixelColor(x, y,
                                    QColor((x * 3 + tile.x * 50) % 256, (y * 5 + tile.y * 70) % 256,
                                           (x ^ y) % 256, (x + y) % 3 == 0 ? 255 : 140));
            }
        }
        return image;
    }

    // Answers the open requests of the zoom, all but the tile kept loading.
    void answer(int z, std::optional<TileCoordinates> keepLoading = std::nullopt) {
        for (ScriptedTiles::Request& request : tiles->requests) {
            if (request.tile.z == z && request.tile != keepLoading) {
                request.answer->resolve(TileImageLoad{.image = picture(request.tile)});
            }
        }
        runPostedResumes();
    }

    // The view moved by whole device pixels, as a drag moves it.
    void panBy(QPoint devicePixels) {
        const MapCamera& camera = controller.camera();
        const QPointF centre =
            camera.project(camera.center()) + QPointF(devicePixels) / camera.pixelRatio();
        controller.move(camera.unproject(centre), camera.zoom());
    }

    QImage shown(MapRenderer& renderer) {
        const MapCamera& camera = controller.camera();
        QImage image((camera.size() * camera.pixelRatio()).toSize(),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(camera.pixelRatio());
        image.fill(Qt::magenta);
        QPainter painter(&image);
        renderer.paint(painter, camera, MapRenderer::Mode::Sync);
        return image;
    }

    // The largest difference of a channel between the frame and a fresh rendering. Qt steps
    // through a scaled row from where each span starts, so a pixel of a tile held from a frame
    // that cut the tile at another column may round a step off, one step for each of the two
    // zooms drawn over it here: nothing larger is allowed.
    int differenceFromFresh(const QImage& image) {
        const MapCamera& camera = controller.camera();
        const QImage fresh = renderToImage(scene, camera, camera.pixelRatio());
        int largest = image.size() == fresh.size() ? 0 : 255;
        for (int y = 0; y < fresh.height() && largest < 255; ++y) {
            for (int x = 0; x < fresh.width(); ++x) {
                const QRgb a = image.pixel(x, y);
                const QRgb b = fresh.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)),
                                    std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                                    std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        return largest;
    }
};

TEST_P(TileLayerScrollTest, FramesOfAPanEqualAFreshRenderingWithTilesScaledOverAnotherZoom) {
    const auto layer = makeLayer();
    controller.move({10.0, 20.0}, 3.0);
    answer(3);
    // Zoomed in between native zooms: the new zoom's tiles are scaled, one still loading, so
    // the old zoom shows under the translucent new ones.
    controller.move({10.0, 20.0}, 3.7);
    ASSERT_EQ(layer->tileZoom(), 4);
    int westmost = std::numeric_limits<int>::max();
    int row = 0;
    for (const ScriptedTiles::Request& request : tiles->requests) {
        if (request.tile.z == 4 && request.tile.x < westmost) {
            westmost = request.tile.x;
            row = request.tile.y;
        }
    }
    const TileCoordinates loading{westmost, row, 4};
    answer(4, loading);
    MapRenderer renderer(scene);
    ASSERT_TRUE(testing::eventually([&] {
        panBy({3, 1});
        answer(4, loading);
        const QImage image = shown(renderer);
        EXPECT_LE(differenceFromFresh(image), 2);
        return renderer.lastFrame().fromBackdrop;
    }));
    const struct {
        const char* name;
        QPoint by;
    } pans[] = {
        {"a pixel east", {1, 0}},
        {"north-west", {-7, -5}},
        {"south by a strip", {0, 40}},
    };
    for (const auto& pan : pans) {
        SCOPED_TRACE(pan.name);
        panBy(pan.by);
        const QImage image = shown(renderer);
        EXPECT_TRUE(renderer.lastFrame().fromBackdrop);
        EXPECT_LT(renderer.lastFrame().stripPixels, image.width() * image.height() / 4);
        EXPECT_LE(differenceFromFresh(image), 2);
    }
    // East until the tile still loading is about to leave the view, then a last pan takes it
    // out while the frames copy their still pixels: the old zoom goes with it, from under the
    // new tiles still in view too.
    const auto loadingEdge = [&] {
        const MapCamera& camera = controller.camera();
        const double east = (loading.x + 1) * 256.0 * std::exp2(camera.zoom() - loading.z);
        return (east - camera.pixelOrigin().x()) * camera.pixelRatio();
    };
    while (loadingEdge() > 24.0) {
        panBy({16, 0});
        answer(4, loading);
        ASSERT_LE(differenceFromFresh(shown(renderer)), 2);
    }
    for (int i = 0; i < 2; ++i) {
        panBy({1, 0});
        shown(renderer);
    }
    ASSERT_TRUE(renderer.lastFrame().fromBackdrop);
    panBy({static_cast<int>(loadingEdge()) + 2, 0});
    ASSERT_TRUE(std::ranges::all_of(layer->tiles(),
                                    [](const auto& tile) { return tile->coordinates().z == 4; }));
    EXPECT_LE(differenceFromFresh(shown(renderer)), 2);
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, TileLayerScrollTest, ::testing::Values(1.0, 2.0));

TEST(TileImageCache, KeepsTheMostRecentlyUsedWithinItsBytes) {
    ScriptedTiles tiles;
    const qint64 tileBytes = ScriptedTiles::solid(Qt::red).sizeInBytes();
    TileImageCache cache(tileBytes * 2 + tileBytes / 2);
    const auto a = tiles.imageFor({0, 0, 1});
    const auto b = tiles.imageFor({1, 0, 1});
    const auto c = tiles.imageFor({0, 1, 1});
    cache.insert(a, ScriptedTiles::solid(Qt::red));
    cache.insert(b, ScriptedTiles::solid(Qt::green));
    EXPECT_TRUE(cache.find(tiles.imageFor({2, 0, 1})));  // a again, through another world copy
    cache.insert(c, ScriptedTiles::solid(Qt::blue));
    EXPECT_TRUE(cache.find(a));
    EXPECT_FALSE(cache.find(b));
    EXPECT_TRUE(cache.find(c));
    EXPECT_EQ(cache.bytes(), tileBytes * 2);
}

}  // namespace
}  // namespace varnek
