#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include <cmath>
#include <numbers>

#include "async/worker_pool.h"
#include "map/kit/layers/image_overlay_layer.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_layer.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/basemap/upstream_weather_tiles.h"
#include "support/eventually.h"
#include "tile_picture.h"
#include "tiles/tile_client_fixture.h"
#include "ui/typhoon/typhoon_weather_layers.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

// Three Himawari frames an hour apart: the stand-in's clouds drift degrees between them.
const QString kFirst = u"wx-himawari-infrared-20250101000000"_s;
const QString kSecond = u"wx-himawari-infrared-20250101010000"_s;
const QString kThird = u"wx-himawari-infrared-20250101020000"_s;
// The view is this one tile at its own zoom, pixel for pixel.
constexpr TileCoordinates kTile{6, 3, 3};

LatLng centreOf(TileCoordinates tile) {
    const double n = std::exp2(tile.z);
    const double mercatorY = (tile.y + 0.5) / n;
    return {std::atan(std::sinh(std::numbers::pi * (1 - 2 * mercatorY))) * 180.0 / std::numbers::pi,
            (tile.x + 0.5) / n * 360.0 - 180.0};
}

double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * a.width() * a.height());
}

// Nearly the same picture: JPEG decoding and scaling leave a grey level or two.
constexpr double kSamePicture = 2.0;

class TyphoonWeatherTilesTest : public testing::TileClientFixture {
protected:
    WeatherFrameTiles frame(const QString& id, double opacity) const {
        return {.sourceId = id, .frameZoom = kTile.z, .opacity = opacity};
    }
    void show(QList<WeatherFrameTiles> tiles) {
        layers.apply({.tiles = std::move(tiles), .images = {}, .imageKey = {}, .opacity = 1.0});
    }
    // The frame's tile as the stand-in draws it, at an opacity, alone on a clear map.
    QImage pictureOf(const QString& id, double opacity = 1.0) const {
        const QByteArray target =
            QUrl(urlOf(id, kTile)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        const QImage tile =
            QImage::fromData(tile_standin::renderTile(tile_standin::addressOf(target).value()));
        QImage picture(256, 256, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, tile);
        return picture;
    }
    QImage mapPicture() {
        QImage image(256, 256, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        scene.setBackground(Qt::transparent);
        QPainter painter(&image);
        MapRenderer(scene).paint(painter, controller.camera(), MapRenderer::Mode::Sync);
        return image;
    }
    // Every frame listed is on the map and no tile of it is still coming.
    bool loaded(const QStringList& ids) const {
        if (client->activeJobs() > 0 || client->queuedJobs() > 0 || !layers.tiles()) {
            return false;
        }
        return std::ranges::all_of(ids, [this](const QString& id) {
            const TileLayer* layer = layers.tiles()->layerOf(id);
            return layer != nullptr && layer->isSettled();
        });
    }

    MapScene scene;
    MapController controller{MapCamera(centreOf(kTile), kTile.z, QSizeF(256, 256)), 0.0, 20.0};
    TyphoonWeatherLayers layers{[this]() -> TileClient& { return *client; }, scene, controller};
};

TEST_F(TyphoonWeatherTilesTest, APrefetchedFrameNeverShowsAndEachStepShowsItsOwnClouds) {
    ASSERT_TRUE(served(kFirst, kTile) != served(kSecond, kTile))
        << "the stand-in draws each frame's own clouds at one tile address";
    ASSERT_GT(meanDifference(pictureOf(kFirst), pictureOf(kSecond)), 4 * kSamePicture);

    show({frame(kSecond, 0.0), frame(kFirst, 1.0)});
    ASSERT_TRUE(testing::eventually([&] { return loaded({kFirst, kSecond}); }));
    EXPECT_LT(meanDifference(mapPicture(), pictureOf(kFirst)), kSamePicture) << "first";

    // The step shows the prefetched frame from its own tiles at once.
    show({frame(kThird, 0.0), frame(kSecond, 1.0)});
    EXPECT_LT(meanDifference(mapPicture(), pictureOf(kSecond)), kSamePicture) << "second at once";
    ASSERT_TRUE(testing::eventually([&] { return loaded({kSecond, kThird}); }));
    EXPECT_LT(meanDifference(mapPicture(), pictureOf(kSecond)), kSamePicture) << "second, loaded";
}

TEST_F(TyphoonWeatherTilesTest, TilesOfAFrameSteppedAwayFromThatArriveLatePaintNothing) {
    weather.setAnswerForPrefix("/bosai/himawari/data/satimg/20250101000000/",
                               tile_standin::TileAnswer{.hold = true});
    show({frame(kSecond, 0.0), frame(kFirst, 1.0)});
    ASSERT_TRUE(testing::eventually([&] {
        return weather.heldRequests() > 0 && layers.tiles()->layerOf(kSecond) != nullptr &&
               layers.tiles()->layerOf(kSecond)->isSettled();
    }));

    // Half opaque, the frame shown would let a late tile drawn under or over it show through.
    show({frame(kThird, 0.0), frame(kSecond, 0.5)});
    weather.release();
    ASSERT_TRUE(testing::eventually([&] { return loaded({kSecond, kThird}); }));
    EXPECT_EQ(layers.tiles()->layerOf(kFirst), nullptr);
    EXPECT_LT(meanDifference(mapPicture(), pictureOf(kSecond, 0.5)), kSamePicture);
}

TEST_F(TyphoonWeatherTilesTest, ATileFrameAfterAPictureFrameDrawsItsTilesAlone) {
    QImage magenta(64, 64, QImage::Format_RGB32);
    magenta.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    magenta.save(&buffer, "PNG");
    // The picture covers the whole view.
    const QList<EncodedOverlayImage> picture{{png, LatLngBounds{-80.0, 0.0, 80.0, 179.0}}};

    // The picture on the map, and a picture still decoding when the tile frame comes.
    for (const bool pictureShown : {true, false}) {
        SCOPED_TRACE(pictureShown ? "picture on the map" : "picture still decoding");
        const QString key = pictureShown ? u"zj-radar@1"_s : u"zj-radar@2"_s;
        layers.apply({.tiles = {}, .images = picture, .imageKey = key, .opacity = 0.8});
        if (pictureShown) {
            ASSERT_TRUE(testing::eventually([&] {
                return !layers.images().isDecoding() &&
                       !scene.layers(MapSlot::WeatherTiles).isEmpty();
            }));
            EXPECT_GT(meanDifference(mapPicture(), pictureOf(kFirst)), 4 * kSamePicture);
        }

        show({frame(kFirst, 1.0)});
        // A decode the tile frame overtook ends on the worker, and its answer is dropped.
        worker::pool().waitForDone();
        QCoreApplication::processEvents();
        ASSERT_TRUE(testing::eventually([&] { return loaded({kFirst}); }));
        for (const std::shared_ptr<MapLayer>& drawn : scene.layers(MapSlot::WeatherTiles)) {
            EXPECT_EQ(dynamic_cast<const ImageOverlayLayer*>(drawn.get()), nullptr);
        }
        EXPECT_LT(meanDifference(mapPicture(), pictureOf(kFirst)), kSamePicture);

        show({});
    }
}

}  // namespace
}  // namespace varnek
