#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QWidget>

#include "map/kit/render/map_scene.h"
#include "map/kit/tiles/tile_layer.h"
#include "map/kit/widget/map_controller.h"
#include "map/layers/basemap/street_basemap.h"
#include "map/layers/basemap/street_basemap_status.h"
#include "support/eventually.h"
#include "tile_client_fixture.h"

namespace varnek {
namespace {

std::shared_ptr<const TileLayerTile> loadedTile(TileCoordinates at) {
    return std::make_shared<TileLayerTile>(at, nullptr, QImage(1, 1, QImage::Format_ARGB32));
}
// No picture but an error text is what marks a tile as failed. A tile with neither is still
// loading.
std::shared_ptr<const TileLayerTile> failedTile(TileCoordinates at) {
    return std::make_shared<TileLayerTile>(at, nullptr, std::nullopt, QStringLiteral("refused"));
}

// One loaded tile and then 1024 failed ones make 1025 records, so exactly the first is dropped.
// statusOf() has three answers: true for loaded, false for failed, and nullopt for unknown or
// forgotten.
TEST(StreetBasemapStatus, ForgetsTheOldestOfMoreThan1024Tiles) {
    StreetBasemapStatus status;
    const auto first = loadedTile({0, 0, 11});
    EXPECT_TRUE(status.record(first));
    EXPECT_FALSE(status.record(first));  // nothing changed
    // This tile is still loading, so there is nothing to record yet.
    EXPECT_FALSE(
        status.record(std::make_shared<TileLayerTile>(TileCoordinates{1, 0, 11}, nullptr)));
    for (int x = 0; x < StreetBasemapStatus::kMaxRecords; ++x) {
        EXPECT_TRUE(status.record(failedTile({x, 0, 12})));
    }
    EXPECT_EQ(status.size(), StreetBasemapStatus::kMaxRecords);
    EXPECT_EQ(status.statusOf({0, 0, 11}), std::nullopt);
    EXPECT_EQ(status.statusOf({0, 0, 12}), false);
    EXPECT_EQ(status.statusOf({1'023, 0, 12}), false);
    // Forgotten, the first tile no longer shows under the failed ones, though it still exists.
    EXPECT_TRUE(
        status.failed({.z = 12, .firstColumn = 0, .lastColumn = 1, .firstRow = 0, .lastRow = 0}));
}

TEST(StreetBasemapStatus, AViewFailsOnlyWhenEveryColumnFailedAndNothingElseShows) {
    // Columns -2 to 3 stand for only two real columns, each seen three times. With two rows that
    // makes four tiles that must have failed.
    StreetBasemapStatus status;
    // Zoom 1 has two columns; the range runs over three world widths.
    const TileRange wide{.z = 1, .firstColumn = -2, .lastColumn = 3, .firstRow = 0, .lastRow = 1};
    for (const TileCoordinates tile : {TileCoordinates{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}) {
        status.record(failedTile(tile));
    }
    EXPECT_FALSE(status.failed(wide));      // {1, 1} unknown
    status.record(failedTile({-1, 1, 1}));  // wrapped to {1, 1}
    EXPECT_TRUE(status.failed(wide));

    // A tile of another zoom that still shows part of the view.
    auto coarse = loadedTile({0, 0, 0});
    status.record(coarse);
    EXPECT_FALSE(status.failed(wide));
    // Another tile failing where one loaded changes nothing.
    EXPECT_FALSE(status.record(failedTile({0, 0, 0})));
    EXPECT_EQ(status.statusOf({0, 0, 0}), true);
    // This was the last owner. The status must not keep the tile alive itself, or a picture no
    // longer on screen would go on hiding the failure. The record remains: statusOf() still says
    // true below.
    coarse.reset();  // the layer let go of it
    EXPECT_TRUE(status.failed(wide));

    status.forgetFailures();
    EXPECT_EQ(status.statusOf({0, 0, 1}), std::nullopt);
    EXPECT_EQ(status.statusOf({0, 0, 0}), true);
    // Unknown tiles are not failed ones, so after forgetting, the view counts as not failed until
    // new answers come.
    EXPECT_FALSE(status.failed(wide));
}

TEST(StreetBasemap, ChipTextFollowsTheLanguageOfTheLocale) {
    struct Case {
        QLocale::Language language;
        const char16_t* text;
    };
    // French has no text of its own and gets the English one, unlike the area names, which fall
    // back to Chinese.
    for (const Case& c : {Case{QLocale::Chinese, u"当前区域的底图暂不可用，点按重试"},
                          Case{QLocale::Japanese, u"背景地図を表示できません。タップして再試行"},
                          Case{QLocale::Korean, u"배경 지도를 불러올 수 없습니다. 탭하여 재시도"},
                          Case{QLocale::English, u"Basemap unavailable here. Tap to retry."},
                          Case{QLocale::French, u"Basemap unavailable here. Tap to retry."}}) {
        EXPECT_EQ(StreetBasemap::chipText(QLocale(c.language)), QString::fromUtf16(c.text));
    }
}

// A street basemap over the Atlantic (plain tiles, no warp) against the stand-in.
class StreetBasemapTest : public testing::TileClientFixture {
protected:
    // The view is two tiles wide and high. The locale is fixed because the chip's text follows it.
    StreetBasemapTest() {
        map.resize(512, 512);
        map.setLocale(QLocale(QLocale::English));
    }

    void make(double maxZoom = 15.0, double minZoom = 3.0) {
        basemap = std::make_unique<StreetBasemap>(scene, controller, clock, *client, maxZoom,
                                                  minZoom, map);
    }
    // Every tile of the view has loaded or failed, and the basemap has looked again.
    void settle() {
        // A failed assertion leaves only this function, so the calling test still runs on after
        // it.
        ASSERT_TRUE(testing::eventually([this] { return basemap->tileLayer().isSettled(); }));
        // Delivers the calls queued by the last tile result, so the basemap has reacted before the
        // test goes on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    void panBy(double dx) {
        const MapCamera& camera = controller.camera();
        // The view's middle is at (256, 256), so a positive dx moves the camera east by that many
        // pixels.
        controller.move(camera.screenToLatLng(QPointF(256 + dx, 256)), camera.zoom());
    }
    QByteArray targetOf(TileCoordinates tile) const {
        return QUrl(urlOf(kStreet, tile)).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    }

    QWidget map;
    MapScene scene;
    // At zoom 4 the world is 4096 pixels wide, so longitude -30 lies at 1706.7 and the view spans
    // 1450.7 to 1962.7. Divided by 256, that is columns 5 to 7.
    MapController controller{MapCamera({0.0, -30.0}, 4.0, QSizeF(512, 512)), 0.0, 20.0};
    std::unique_ptr<StreetBasemap> basemap;
};

TEST_F(StreetBasemapTest, ChipAfterTwoBlankSecondsRestartedByAPanAndRetried) {
    street.setAnswer({.status = 503});
    make();
    settle();
    EXPECT_EQ(basemap->status().size(), 6);  // columns 5..7, rows 7 and 8
    // One millisecond short of the two seconds.
    clock.advance(1'999);
    EXPECT_FALSE(basemap->chipShown());

    // More than one tile width, so the columns become 6 to 8 and the wait starts again. Without
    // the restart, the first second after the pan would already bring up the chip.
    panBy(300.0);  // a new tile range
    settle();
    clock.advance(1'000);
    EXPECT_FALSE(basemap->chipShown());
    clock.advance(1'000);
    ASSERT_TRUE(basemap->chipShown());
    EXPECT_EQ(basemap->chip().text(), QStringLiteral("Basemap unavailable here. Tap to retry."));
    // QRect's bottom() is the last row inside the rectangle, so 1 more is taken off to get the
    // true gap to the edge.
    EXPECT_GE(map.height() - basemap->chip().geometry().bottom() - 1, 32);
    EXPECT_EQ(basemap->attribution().geometry().bottomRight(), map.rect().bottomRight());
    EXPECT_TRUE(basemap->attribution().text().contains(hosts.street));

    street.setAnswer({});
    // Counted before the click, so that the larger number below proves the tiles were really asked
    // for again.
    const size_t asked = street.requests().size();
    basemap->chip().click();
    EXPECT_FALSE(basemap->chipShown());
    settle();
    EXPECT_GT(street.requests().size(), asked);
    for (const auto& tile : basemap->tileLayer().tiles()) {
        EXPECT_TRUE(tile->isReady());
    }
    clock.advance(2'500);
    EXPECT_FALSE(basemap->chipShown());
}

TEST_F(StreetBasemapTest, OneLoadedTileKeepsTheChipAway) {
    street.setAnswer({.status = 503});
    // This is one of the six tiles in view; the answer set for its own target wins over the
    // general 503.
    street.setAnswerFor(targetOf({7, 7, 4}), {});
    make();
    settle();
    EXPECT_EQ(basemap->status().statusOf({7, 7, 4}), true);
    clock.advance(2'500);
    EXPECT_FALSE(basemap->chipShown());
}

TEST_F(StreetBasemapTest, TilesOfThePreviousZoomKeepTheChipAway) {
    make();
    settle();
    street.setAnswer({.status = 503});
    // The zoom 4 tiles are loaded and still lie under the new view, so they cover it although all
    // of zoom 5 fails.
    controller.move(controller.camera().center(), 5.0);
    settle();
    EXPECT_EQ(basemap->status().statusOf({14, 15, 5}), false);
    clock.advance(2'500);
    EXPECT_FALSE(basemap->chipShown());
}

TEST_F(StreetBasemapTest, AsksOnlyForTheServicesZooms) {
    // The limits are wider than the tile zooms asked for: the camera at 1 still gets tiles of zoom
    // 2, and at 15.4 it gets those of zoom 15.
    make(15.4, 1.0);
    controller.move(controller.camera().center(), 1.0);
    EXPECT_EQ(basemap->tileLayer().tileZoom(), 2);
    settle();
    controller.move(controller.camera().center(), 15.4);
    EXPECT_EQ(basemap->tileLayer().tileZoom(), 15);
    settle();
    QSet<qsizetype> zooms;
    for (const auto& request : street.requests()) {
        const QByteArray path = request.target.left(request.target.indexOf('?'));
        // A quadkey has one digit per zoom level, so its length is the zoom. The query was cut off
        // first, as it would add to the length.
        zooms.insert(path.size() - path.lastIndexOf('/') - 1);  // the quadkey's length
    }
    // Zoom 4 is in the set because the camera starts there, before the first move.
    EXPECT_EQ(zooms, (QSet<qsizetype>{2, 4, 15}));
}

}  // namespace
}  // namespace varnek
