#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "clock/clock.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/render/map_scene.h"
#include "reactive/provider_scope.h"
#include "services/feed/catalog_feed.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/interface_language.h"
#include "support/servers/standin_server.h"
#include "ui/jma_shindo/jma_shindo_map_page.h"
#include "ui/jma_shindo/jma_shindo_map_stations.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

// An upper limit for the load, not a delay: the wait ends as soon as the page stops loading.
constexpr int kShindoMapStandinMs = 30'000;

// The stand-in's largest event over the real feed client: 2011-03-11 14:46, the VXSE53 sample's
// 2,400 stations of which today's station list places 2,180.
TEST(JmaShindoStandinMap, TheLargestEventDrawsAtMostSixHundredBadgesUntilEveryClassIsChosen) {
    // The page is declared last and so destroyed first, while the server, session and scope it
    // works with still exist.
    testing::InterfaceLanguage en(u"en"_s);
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    ProviderScope scope;
    scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
    JmaShindoEvent event;
    // The id is enough to fetch the detail; the hypocentre checked below comes from the loaded
    // data.
    event.id = u"20110311144600"_s;
    JmaShindoMapPage page(scope, event, [&session] { return session.catalogFeed(); });
    page.resize(1280, 800);
    page.show();
    ASSERT_TRUE(testing::eventually([&] { return !page.isLoading(); }, kShindoMapStandinMs))
        << standin.log().toStdString();
    ASSERT_TRUE(page.detail()) << standin.log().toStdString();
    // Confirms the premise: far more stations are loaded than may be drawn at once, so both limits
    // below are really put to work.
    EXPECT_EQ(page.detail()->stations.size(), 2180);
    EXPECT_EQ(page.mainHypocenter().name, u"三陸沖");

    // Reads the scene anew at each call, because a change of level changes its layers. The cast is
    // to a reference, so a first layer of another type throws instead of yielding a false count.
    const auto badges = [&page] {
        const MapLayerList layers = page.scene().layers(MapSlot::DetailProduct);
        // One epicentre besides the badges.
        return dynamic_cast<const MarkerLayer&>(*layers.front()).accessibleLabels().size() - 1;
    };
    EXPECT_LE(badges(), jma_shindo_map::kAutoLevelStations);
    EXPECT_GT(badges(), 0);
    EXPECT_EQ(page.findChild<QLabel*>(u"note:manyMarkers"_s), nullptr);

    // The chip for intensity 1 is the lowest class; choosing it brings the minimum level down to
    // index 0.
    auto* weakest = page.findChild<QWidget*>(u"level:1"_s);
    ASSERT_NE(weakest, nullptr);
    QTest::mouseClick(weakest, Qt::LeftButton, {}, weakest->rect().center());
    ASSERT_TRUE(testing::eventually([&] { return page.minLevel() == 0; }));
    EXPECT_EQ(badges(), jma_shindo_map::kMaxDrawnStations);
    EXPECT_NE(page.findChild<QLabel*>(u"note:manyMarkers"_s), nullptr);
}

}  // namespace
}  // namespace varnek
