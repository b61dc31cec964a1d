/*
 * Tests how map tiles get from a fixture's tile client to the screen: image identity, decoding,
 * weather frame layers and the street basemap. The fixture supplies the client, a clock, a disk
 * cache that tests can seed, and a street host that records its requests. Most loading is
 * asynchronous, so the tests wait for a task or for a layer to settle before they check results.
 * The scene and controller are shared members, and the layers under test attach themselves to that
 * scene.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_layer.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/basemap/street_basemap.h"
#include "map/layers/basemap/upstream_basemap.h"
#include "map/layers/basemap/upstream_weather_tiles.h"
#include "map/tiles/tile_client_provider.h"
#include "map/tiles/upstream_image.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/scope_clock.h"
#include "tile_client_fixture.h"

namespace varnek {
namespace {

class UpstreamTilesTest : public testing::TileClientFixture {
protected:
    // Waits for the load to finish before reading its result, because a task that is still pending
    // has none. The named task keeps the load alive during the wait.
    TileImageLoad loaded(const TileImage& image) {
        QCoro::Task<TileImageLoad> task = image.load();
        EXPECT_TRUE(testing::waitUntilReady(task));
        return testing::resultOf(task);
    }

    MapScene scene;
    MapController controller{MapCamera({0.0, -30.0}, 4.0, QSizeF(512, 512)), 0.0, 20.0};
};

TEST_F(UpstreamTilesTest, ImagesAreEqualForTheSameClientSourceAndWrappedTile) {
    // One renderer serves both the reference and the candidates, so the null renderer case below
    // shows that the renderer takes no part in identity.
    auto renderer = UpstreamTileProvider::sharedStreetRenderer();
    const UpstreamImage image(*client, renderer, kStreet, {3, 2, 3});
    // A second client with the same clock, hosts and cache directory. Only the client object
    // differs, which is enough to make two images unequal.
    TileClient other(clock,
                     std::make_unique<NetworkHttpClient>(QSslConfiguration::defaultConfiguration()),
                     hosts, cacheDir.path());
    struct Case {
        UpstreamImage candidate;
        bool equal;
    };
    // At zoom 3 the world is 8 tiles wide, so x 11 (3 + 8) and x -5 (3 - 8) both wrap to x 3. The
    // last case keeps x and y and changes the zoom.
    const Case cases[] = {
        {UpstreamImage(*client, renderer, kStreet, {3, 2, 3}), true},
        {UpstreamImage(*client, renderer, kStreet, {11, 2, 3}), true},  // the next world copy
        {UpstreamImage(*client, renderer, kStreet, {-5, 2, 3}), true},  // the previous one
        {UpstreamImage(*client, nullptr, kStreet, {3, 2, 3}), true},
        {UpstreamImage(other, renderer, kStreet, {3, 2, 3}), false},
        {UpstreamImage(*client, renderer, kNowcast, {3, 2, 3}), false},
        {UpstreamImage(*client, renderer, kStreet, {4, 2, 3}), false},
        {UpstreamImage(*client, renderer, kStreet, {3, 2, 4}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image.sameImage(c.candidate), c.equal) << c.candidate.tile().x;
        // Equal images must hash alike. Unequal ones may collide, so nothing is asked of their
        // hashes.
        if (c.equal) {
            EXPECT_EQ(image.hash(), c.candidate.hash());
        }
    }
}

TEST_F(UpstreamTilesTest, BytesThatDoNotDecodeFailAStreetTileAndClearAWeatherTile) {
    const TileCoordinates tile{1, 1, 3};
    // The same unreadable bytes are stored for both sources, with an expiry a day ahead of the
    // test clock, so the entries are unusable by content and not by age.
    for (const QString& source : {kStreet, kNowcast}) {
        seed(source, tile,
             {.bytes = "not an image",
              .etag = {},
              .expiresAt = clock.nowMs() + kDayMs,
              .modified = {}});
    }
    const UpstreamTileProvider streetTiles(*client, kStreet);
    const TileImageLoad streetTile = loaded(*streetTiles.imageFor(tile));
    EXPECT_FALSE(streetTile.image);
    EXPECT_EQ(streetTile.error, QStringLiteral("Street tile unavailable"));

    const UpstreamTileProvider nowcastTiles(*client, kNowcast);
    const TileImageLoad nowcast = loaded(*nowcastTiles.imageFor(tile));
    // A weather tile that can't be decoded still yields an image, a transparent one, and so shows
    // nothing over the map. A street tile reports an error and no image.
    ASSERT_TRUE(nowcast.image);
    EXPECT_EQ(nowcast.image->pixelColor(0, 0).alpha(), 0);

    for (const QString& source : {kStreet, kNowcast}) {
        // Deleted on the cache's worker.
        EXPECT_TRUE(testing::eventually([&] { return !QFile::exists(pathOf(source, tile)); }));
    }
}

TEST_F(UpstreamTilesTest, WeatherFramesAreKeptByIdAndClampedToTheSourcesZooms) {
    UpstreamWeatherTiles frames(*client, scene, controller);
    const QString satellite = QStringLiteral("wx-himawari-infrared-20250101120000");
    // The camera goes to zoom 9, above the satellite source's range, so the expected tile zoom of
    // 5 can come only from clamping.
    controller.move(controller.camera().center(), 9.0);
    frames.setFrames({{.sourceId = QStringLiteral("wx-unknown-1"), .frameZoom = 9},
                      {.sourceId = satellite, .frameZoom = 9, .opacity = 0.0}});
    EXPECT_EQ(frames.layerOf(QStringLiteral("wx-unknown-1")), nullptr);
    TileLayer* layer = frames.layerOf(satellite);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->tileZoom(), 5);
    EXPECT_EQ(scene.layers(MapSlot::WeatherTiles).size(), 1);

    // The satellite frame changes place in the list as well as opacity. Its layer pointer must
    // stay the same, which shows that frames are matched by source id and not by position.
    frames.setFrames({{.sourceId = kNowcast, .frameZoom = 12, .opacity = 0.6},
                      {.sourceId = satellite, .frameZoom = 9, .opacity = 0.6}});
    EXPECT_EQ(frames.layerOf(satellite), layer);  // the same frame keeps its tiles
    EXPECT_EQ(layer->opacity(), 0.6);
    EXPECT_EQ(frames.layerOf(kNowcast)->tileZoom(), 9);  // nowcast serves up to 10
    EXPECT_EQ(scene.layers(MapSlot::WeatherTiles).size(), 2);
    // Tiles load asynchronously, so their readiness is checked after the layer has settled.
    ASSERT_TRUE(testing::eventually([&] { return layer->isSettled(); }));
    for (const auto& tile : layer->tiles()) {
        EXPECT_TRUE(tile->isReady());
    }
}

TEST_F(UpstreamTilesTest, TheBasemapFollowsThePolicyAndAsksNothingWhilePaused) {
    ProviderScope scope;
    testing::useClock(scope, clock);
    // The override must be in place before the basemap is built. It moves the fixture's client
    // into the scope, so the client member is empty once the provider has been read.
    scope.overrideWith(tileClientProvider, [this](ProviderScope&) { return std::move(client); });
    CloudController& cloud = scope.read(cloudProvider);
    cloud.setState(CloudState{.policy = {.disabledSources = {QStringLiteral("tile-ditu-dark")}}});
    QWidget map;
    map.resize(512, 512);
    // Declared after the scope and the widget, so it is destroyed before them.
    UpstreamBasemap basemap(scope, scene, controller, map, 15.0, 3.0);
    EXPECT_EQ(basemap.basemap(), nullptr);
    EXPECT_TRUE(scene.layers(MapSlot::StreetBasemap).isEmpty());
    // Runs queued events first, so that a request posted for later would show up in the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(street.requests().empty());

    cloud.setState(CloudState{});
    ASSERT_NE(basemap.basemap(), nullptr);
    ASSERT_TRUE(testing::eventually([&] { return basemap.basemap()->tileLayer().isSettled(); }));
    // The count taken while the map was allowed is the baseline: after the map feature is
    // disabled, moving the camera must not raise it.
    const size_t asked = street.requests().size();
    EXPECT_GT(asked, 0u);

    cloud.setState(CloudState{.policy = {.disabledFeatures = {QStringLiteral("map")}}});
    EXPECT_EQ(basemap.basemap(), nullptr);
    EXPECT_TRUE(scene.layers(MapSlot::StreetBasemap).isEmpty());
    controller.move(controller.camera().center(), 6.0);
    EXPECT_EQ(street.requests().size(), asked);
}

}  // namespace
}  // namespace varnek
