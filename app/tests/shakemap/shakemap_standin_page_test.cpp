#include <gtest/gtest.h>

#include <QTest>

#include <iostream>
#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "reactive/provider_scope.h"
#include "services/feed/catalog_feed.h"
#include "services/products/shakemap/shakemap_service.h"
#include "state/sources/cloud_providers.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/interface_language.h"
#include "support/servers/standin_server.h"
#include "ui/detail/choice_chip.h"
#include "ui/layout/page_stack.h"
#include "ui/shakemap/shakemap_alert_dot.h"
#include "ui/shakemap/shakemap_event_list.h"
#include "ui/shakemap/shakemap_event_tile.h"
#include "ui/shakemap/shakemap_map_page.h"
#include "ui/shakemap/shakemap_page.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

// Upper limit for one wait, in milliseconds; when it runs out, the assertion prints the server's
// log.
constexpr int kStandinSearchMs = 30'000;

// Returns the first tile whose title matches exactly, or null. Only tiles that the list has
// already built are searched, so the page must be tall enough for the wanted one to exist.
ShakemapEventTile* tileTitled(ShakemapEventList& list, const QString& title) {
    for (ShakemapEventTile* tile : list.builtTiles()) {
        if (tile->title() == title) {
            return tile;
        }
    }
    return nullptr;
}

// The page over the real feed client: the stand-in answers its searches with the USGS events
// of tools/standin/products/shake.search.json and records the input text of each.
TEST(ShakemapStandinPage, TheAlertsPresetSendsItsQueryAndListsTheUsgsEvents) {
    testing::InterfaceLanguage en(u"en"_s);
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    ProviderScope scope;
    scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
    // The factory holds the session by reference. The stack that receives the page is declared
    // after the session, so it is destroyed first.
    auto made = std::make_unique<ShakemapPage>(scope, [&session] {
        return makeFeedShakemapService(session.catalogFeed(), Clock::system());
    });
    // Kept before the move below, which hands the page to the stack and leaves `made` empty.
    ShakemapPage* page = made.get();
    PageStack stack(std::make_unique<QWidget>());
    stack.push(std::move(made));
    stack.resize(720, 2400);  // tall enough for every tile of the answer
    stack.show();
    // The opening search has to finish before the click, so that the server's record holds that
    // search first and the preset's search second.
    ASSERT_TRUE(testing::eventually([&] { return !page->isLoading(); }, kStandinSearchMs))
        << standin.log().toStdString();

    auto* alerts = page->findChild<ChoiceChip*>(u"preset:alerts"_s);
    QTest::mouseClick(alerts, Qt::LeftButton, {}, alerts->rect().center());
    // This wait needs the page to be loading again by the time the click returns; otherwise the
    // first result would end it at once.
    ASSERT_TRUE(testing::eventually([&] { return !page->isLoading(); }, kStandinSearchMs))
        << standin.log().toStdString();

    const nlohmann::json challenges = standin.state().at("challenges");
    // One request from opening the page and one from the preset. Stopping here on a mismatch also
    // keeps back() from reading an empty list.
    ASSERT_EQ(challenges.size(), 2u) << standin.log().toStdString();
    const std::string input = challenges.back().at("input").get<std::string>();
    // Compares the text character by character, so key order and number format count as well as
    // the values.
    EXPECT_EQ(input, page->query().input().dump());
    const nlohmann::json sent = nlohmann::json::parse(input);
    // The order of keys is checked on the raw text, because a parsed nlohmann::json object sorts
    // its keys. The long run must start at the very place where "magnitude" first occurs.
    EXPECT_EQ(input.find(R"("magnitude":5.0,"alert":"orange","byMagnitude":true,"limit":500)"),
              input.find(R"("magnitude")"))
        << input;
    // The preset spans 365 days: 365 × 86,400,000 = 31,536,000,000 ms, which does not fit in 32
    // bits, hence the LL suffix.
    EXPECT_EQ(sent.at("end").get<qint64>() - sent.at("start").get<qint64>(), 365LL * 86'400'000);

    auto* list = page->findChild<ShakemapEventList*>();
    ASSERT_EQ(list->eventCount(), 24);
    ShakemapEventTile* sumatra = tileTitled(*list, u"Southwest of Sumatra, Indonesia"_s);
    ASSERT_NE(sumatra, nullptr);
    EXPECT_EQ(sumatra->notes(), u"30 felt · Tsunami"_s);
    auto* dot = sumatra->findChild<ShakemapAlertDot*>();
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->alert(), ShakemapAlert::green);
    ShakemapEventTile* nevada = tileTitled(*list, u"21 km S of Topaz Ranch Estates, Nevada"_s);
    ASSERT_NE(nevada, nullptr);
    EXPECT_EQ(nevada->badge().text, u"IV"_s);
    // An event without felt reports or a tsunami flag gets an empty note, not a text with zeros.
    EXPECT_TRUE(nevada->notes().isEmpty());
}

// The map page of the Nevada event, opened from the list over the real feed client: its MMI
// raster and contours from the grid scope, its 339 stations and ten-entry history from the
// secondary scope, built by tools/standin/scenarios/shakemap_events.js from the USGS files.
TEST(ShakemapStandinPage, TheNevadaEventOpensWithItsRasterContoursAndStations) {
    testing::InterfaceLanguage en(u"en"_s);
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    ProviderScope scope;
    scope.read(cloudProvider).setState(CloudState{CloudPolicy{}, true, true, false});
    auto made = std::make_unique<ShakemapPage>(scope, [&session] {
        return makeFeedShakemapService(session.catalogFeed(), Clock::system());
    });
    ShakemapPage* page = made.get();
    PageStack stack(std::make_unique<QWidget>());
    stack.push(std::move(made));
    stack.resize(720, 2400);
    stack.show();
    ASSERT_TRUE(testing::eventually([&] { return !page->isLoading(); }, kStandinSearchMs))
        << standin.log().toStdString();
    ShakemapEventTile* nevada = tileTitled(*page->findChild<ShakemapEventList*>(),
                                           u"21 km S of Topaz Ranch Estates, Nevada"_s);
    ASSERT_NE(nevada, nullptr);
    QTest::mouseClick(nevada, Qt::LeftButton, {}, nevada->rect().center());
    // Looked up straight after the click without a wait: the map page must be on the stack once
    // the click returns, and only its data may come later.
    auto* map = stack.findChild<ShakemapMapPage*>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(testing::eventually(
        [&] {
            // Raster and contours come from one read, stations and history from another, and
            // either can finish first, so all four are awaited.
            const ShakemapMapState& state = map->state();
            return state.pack() != nullptr && !state.contours.isEmpty() &&
                   !state.stations.isEmpty() && !state.info.versions.isEmpty();
        },
        kStandinSearchMs))
        << standin.log().toStdString();
    const ShakemapMapState& state = map->state();
    EXPECT_EQ(state.pack()->grid.nx, 139);
    EXPECT_FALSE(state.pack()->raster.image.isNull());
    EXPECT_EQ(state.stations.size(), 339);
    // Ten of the 339 stations carry no intensity. They stay in the list with the value empty,
    // which leaves 329 with one.
    EXPECT_EQ(std::count_if(state.stations.begin(), state.stations.end(),
                            [](const ShakemapStation& s) { return !s.mmi; }),
              10);
    EXPECT_EQ(state.info.versions.size(), 10);
    // This event has neither rupture polygons nor a PAGER block, and their absence must not be
    // reported as a grid failure.
    EXPECT_FALSE(state.rupture.hasPolygons());
    EXPECT_FALSE(state.pager);
    EXPECT_FALSE(state.gridFailed);
}

}  // namespace
}  // namespace varnek
