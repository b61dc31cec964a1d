#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "map/kit/layers/polygon_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/render/map_tile_cache.h"
#include "map/kit/render/raster_buffers.h"
#include "support/eventually.h"

#include <optional>

namespace varnek {
namespace {

constexpr qint64 kMiB = 1024 * 1024;

#ifdef Q_OS_UNIX
TEST(RasterBuffers, ABufferIsKeptOnlyOnceTheLastCopyOfItsImageIsGone) {
    RasterBuffers buffers(8 * kMiB);
    std::optional<QImage> image = buffers.create(QSize(300, 200), QImage::Format_RGB32);
    image->fill(Qt::red);
    std::optional<QImage> copy = *image;
    image.reset();
    EXPECT_EQ(buffers.keptCount(), 0);
    EXPECT_EQ(copy->pixel(299, 199), QColor(Qt::red).rgb());  // the pixels are still there
    copy.reset();
    EXPECT_EQ(buffers.keptCount(), 1);
    EXPECT_EQ(buffers.mappedCount(), 1);
}

TEST(RasterBuffers, AKeptBufferServesTheNextImageOfAboutItsSize) {
    RasterBuffers buffers(8 * kMiB);
    const uchar* first = buffers.create(QSize(513, 513), QImage::Format_RGB32).constBits();
    ASSERT_EQ(buffers.keptCount(), 1);

    {
        // A tile of the next zoom, a device pixel narrower, takes it.
        const QImage next = buffers.create(QSize(512, 513), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(next.constBits(), first);
        EXPECT_EQ(next.bytesPerLine(), 512 * 4);
        EXPECT_EQ(buffers.keptCount(), 0);
    }
    // One far smaller would leave most of it unused: it gets a mapping of its own.
    const QImage small = buffers.create(QSize(64, 64), QImage::Format_RGB32);
    EXPECT_EQ(buffers.keptCount(), 1);
    EXPECT_EQ(buffers.mappedCount(), 2);
}

TEST(RasterBuffers, BuffersPastTheBoundGoBackToTheSystem) {
    RasterBuffers buffers(2 * kMiB);
    {
        QList<QImage> tiles;
        for (int i = 0; i < 4; ++i) {
            tiles.append(buffers.create(QSize(512, 512), QImage::Format_RGB32));  // 1 MiB each
        }
        EXPECT_EQ(buffers.mappedCount(), 4);
    }
    EXPECT_EQ(buffers.keptCount(), 1);  // a second one and its header would pass the bound
    EXPECT_LE(buffers.keptBytes(), 2 * kMiB);
    EXPECT_EQ(buffers.mappedCount(), 1);

    // Larger than the bound, as a view's backdrop is: unmapped at once.
    buffers.create(QSize(1920, 1080), QImage::Format_RGB32);
    EXPECT_EQ(buffers.mappedCount(), 1);
}

TEST(RasterBuffers, ATileTheCacheDropsGivesItsBufferBack) {
    RasterBuffers buffers(8 * kMiB);
    const auto tile = [&] {
        MapTile made;
        made.image = buffers.create(QSize(64, 64), QImage::Format_RGB32);  // 16 KiB
        return made;
    };
    MapTileCache cache(40 * 1024);
    const auto key = [](int x) { return MapTileKey{1, 4'000'000, 100, x, 0}; };
    cache.insert(key(0), tile());
    cache.insert(key(1), tile());
    EXPECT_EQ(buffers.keptCount(), 0);
    cache.insert(key(2), tile());  // past the budget: tile 0 goes
    EXPECT_EQ(buffers.keptCount(), 1);
    EXPECT_EQ(buffers.mappedCount(), 3);
}

// Kept buffers speed up the tiles of a view that fills in; a view that is
// whole makes none, and its map gives them back.
TEST(RasterBuffers, TheMapGivesTheKeptBuffersBackOnceItsViewIsWhole) {
    RasterBuffers& buffers = RasterBuffers::shared();
    buffers.create(QSize(1000, 10), QImage::Format_RGB32);  // of no tile's size
    ASSERT_GT(buffers.keptCount(), 0);

    MapScene scene;
    scene.setLayers(MapSlot::StaticBase,
                    {std::make_shared<PolygonLayer>(QList<MapPolygon>{
                        {{{-60, -170}, {-60, 170}, {70, 170}, {70, -170}}, {}, Qt::gray}})});
    const MapCamera camera({0, 0}, 4, QSizeF(512, 256));
    MapRenderer renderer(scene);
    QImage frame(512, 256, QImage::Format_RGB32);
    const auto paint = [&](MapRenderer::Mode mode) {
        QPainter painter(&frame);
        renderer.paint(painter, camera, mode);
        return renderer.lastFrame();
    };
    ASSERT_GT(paint(MapRenderer::Mode::Async).missingTiles, 0);
    EXPECT_GT(buffers.keptCount(), 0);
    // The tiles still being drawn take and give back buffers of their own: they are all in
    // before the count is read, however long a busy machine took to draw them.
    ASSERT_TRUE(
        testing::eventually([&] { return paint(MapRenderer::Mode::Async).missingTiles == 0; }));

    paint(MapRenderer::Mode::Sync);
    EXPECT_EQ(buffers.keptCount(), 0);
}

TEST(RasterBuffers, AViewThatGoesGivesTheBuffersOfTheTilesItShowedBack) {
    RasterBuffers& buffers = RasterBuffers::shared();
    MapScene scene;
    scene.setLayers(MapSlot::StaticBase,
                    {std::make_shared<PolygonLayer>(QList<MapPolygon>{
                        {{{-60, -170}, {-60, 170}, {70, 170}, {70, -170}}, {}, Qt::gray}})});
    {
        QImage frame(512, 256, QImage::Format_RGB32);
        QPainter painter(&frame);
        MapRenderer renderer(scene);
        renderer.paint(painter, MapCamera({0, 0}, 4, QSizeF(512, 256)), MapRenderer::Mode::Sync);
        painter.end();
        scene.tileCache().setByteBudget(
            0);  // the cache lets its tiles go; the view still shows them
    }
    EXPECT_EQ(buffers.keptCount(), 0);
}

TEST(RasterBuffers, ATileCacheThatGoesGivesItsTilesBuffersBack) {
    RasterBuffers& buffers = RasterBuffers::shared();
    {
        MapTileCache cache;
        for (int x = 0; x < 3; ++x) {
            MapTile tile;
            tile.image = buffers.create(QSize(257, 257), QImage::Format_RGB32);
            cache.insert(MapTileKey{1, 4'000'000, 100, x, 0}, std::move(tile));
        }
    }
    EXPECT_EQ(buffers.keptCount(), 0);
}
#endif

TEST(RasterBuffers, OtherFormatsArePlainImages) {
    RasterBuffers buffers(8 * kMiB);
    const QImage mask = buffers.create(QSize(40, 30), QImage::Format_Alpha8);
    EXPECT_EQ(mask.format(), QImage::Format_Alpha8);
    EXPECT_EQ(mask.size(), QSize(40, 30));
    EXPECT_EQ(buffers.mappedCount(), 0);
}

}  // namespace
}  // namespace varnek
