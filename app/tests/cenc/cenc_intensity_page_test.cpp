/*
 * Tests the CENC event list page: which reads it starts, which replies it accepts and what it
 * shows for each outcome. The first fixture uses the scripted service, where each catalogue read
 * is appended to scripted->catalogs, so an index names a request and the test picks the order of
 * the replies. The second puts FeedCencService over a fake feed to check that its memory spares
 * the feed a repeated read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cenc/cenc_page_fixture.h"
#include "services/products/cenc/feed_cenc_service.h"
#include "support/eventually.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/qt_printers.h"
#include "ui/cenc/cenc_event_tile.h"
#include "ui/cenc/cenc_intensity_page.h"
#include "ui/detail/segmented_control.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {
namespace {

using testing::cencEvent;
using testing::CencPageFixture;
using testing::eventually;
using Shown = CencIntensityPage::Shown;
using Band = CencEventTile::Band;

// An absent title gives an empty string, so the comparison fails instead of the test crashing on
// null.
QString messageTitle(const QWidget& page) {
    const auto* title = page.findChild<QLabel*>(QStringLiteral("title"));
    return title != nullptr ? title->text() : QString();
}

class CencIntensityPageTest : public CencPageFixture {
protected:
    // Returns with the first read still pending. The wait accepts any recorded read, so it only
    // proves something for the first page of a test.
    std::unique_ptr<CencIntensityPage> open() {
        auto page = std::make_unique<CencIntensityPage>(scope);
        EXPECT_TRUE(
            eventually([this] { return scripted != nullptr && !scripted->catalogs.empty(); }));
        return page;
    }
    void pickScope(CencIntensityPage& page, int index) {
        // Index 0 is the scope read with world false, 1 the one with world true. The signal is
        // emitted directly, so the control's own click handling plays no part.
        Q_EMIT page.findChild<SegmentedControl*>()->picked(index);
    }
};

// Read 0 is the first load, read 1 the refresh and read 2 the scope change, which overtakes the
// refresh while that is still waiting.
TEST_F(CencIntensityPageTest, AScopeChangeMidLoadEmptiesTheListAndDropsTheOlderReply) {
    const auto page = open();
    EXPECT_FALSE(scripted->catalogs[0].force);
    EXPECT_FALSE(scripted->catalogs[0].world);
    scripted->catalogs[0].reply->resolve({cencEvent(1)});
    settle();
    ASSERT_EQ(page->shown(), Shown::list);

    press(*page, QStringLiteral("refresh"));
    ASSERT_TRUE(eventually([&] { return scripted->catalogs.size() == 2; }));
    pickScope(*page, 1);
    ASSERT_TRUE(eventually([&] { return scripted->catalogs.size() == 3; }));
    // The events of the old scope must go at once, before the new reply, so they are not shown
    // under the wrong scope.
    EXPECT_TRUE(page->events().isEmpty());
    EXPECT_EQ(page->shown(), Shown::spinner);
    EXPECT_TRUE(scripted->catalogs[2].world);
    EXPECT_FALSE(scripted->catalogs[2].force);

    // The newer read is answered first and the older one last. A page that simply kept the latest
    // arrival would end with the single event 2 instead of events 3 and 4.
    scripted->catalogs[2].reply->resolve({cencEvent(3), cencEvent(4)});
    scripted->catalogs[1].reply->resolve({cencEvent(2)});
    settle();
    ASSERT_EQ(page->events().size(), 2);
    EXPECT_EQ(page->events().front().id, 3);

    // Choosing the segment already selected does nothing.
    pickScope(*page, 1);
    settle();
    EXPECT_EQ(scripted->catalogs.size(), 3U);
}

TEST_F(CencIntensityPageTest, AFailedRefreshShowsTheFailureAndRetryBringsTheListBack) {
    const auto page = open();
    scripted->catalogs[0].reply->resolve({cencEvent(1)});
    settle();
    press(*page, QStringLiteral("refresh"));
    ASSERT_TRUE(eventually([&] { return scripted->catalogs.size() == 2; }));
    EXPECT_TRUE(scripted->catalogs[1].force);
    // While the refresh runs the button is disabled and the old list stays up; the failure then
    // replaces the list.
    EXPECT_FALSE(page->findChild<QAbstractButton*>(QStringLiteral("refresh"))->isEnabled());
    EXPECT_EQ(page->shown(), Shown::list);
    // The exception's text does not reach the user: title and detail are the page's own wording.
    scripted->catalogs[1].reply->fail(std::make_exception_ptr(std::runtime_error("feed_denied")));
    settle();
    ASSERT_EQ(page->shown(), Shown::failure);
    EXPECT_EQ(messageTitle(*page), QStringLiteral("Failed to fetch earthquake catalog"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("detail"))->text(),
              QStringLiteral("Check your connection and retry. Access to www.ceic.ac.cn may be "
                             "slow from overseas."));

    press(*page, QStringLiteral("action"));
    ASSERT_TRUE(eventually([&] { return scripted->catalogs.size() == 3; }));
    EXPECT_TRUE(scripted->catalogs[2].force);
    scripted->catalogs[2].reply->resolve({cencEvent(1)});
    settle();
    EXPECT_EQ(page->shown(), Shown::list);
}

TEST_F(CencIntensityPageTest, AnEmptyCatalogueShowsTheMessageWithoutAButtonInEitherScope) {
    const auto page = open();
    // Scope 0 is answered from the read open() left waiting; scope 1 first needs a pick, which
    // adds the second read. back() is the pending one in both rounds.
    for (int scope : {0, 1}) {
        if (scope == 1) {
            pickScope(*page, 1);
            ASSERT_TRUE(eventually([&] { return scripted->catalogs.size() == 2; }));
        }
        scripted->catalogs.back().reply->resolve({});
        settle();
        EXPECT_EQ(page->shown(), Shown::empty) << scope;
        EXPECT_EQ(messageTitle(*page), QStringLiteral("No M5.0+ earthquakes in this period"));
        // The button must not exist at all here; a hidden one would fail this check.
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("action")), nullptr);
    }
}

// Both thresholds are inclusive: 7.0 is already alarm and 6.0 already strong, while 5.9 falls to
// moderate. A missing magnitude has its own band.
TEST_F(CencIntensityPageTest, TilesTakeTheirMagnitudeBandAndNameAnUnknownPlace) {
    CencEvent unnamed = cencEvent(4, std::nullopt);
    unnamed.location.clear();
    const auto page = open();
    scripted->catalogs[0].reply->resolve(
        {cencEvent(1, 7.0), cencEvent(2, 6.0), cencEvent(3, 5.9), unnamed});
    settle();
    const QList<CencEventTile*> tiles = page->findChildren<CencEventTile*>();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0]->band(), Band::alarm);
    EXPECT_EQ(tiles[1]->band(), Band::strong);
    EXPECT_EQ(tiles[2]->band(), Band::moderate);
    EXPECT_EQ(tiles[3]->band(), Band::unknown);
    EXPECT_EQ(tiles[3]->findChild<ClampedText*>(QStringLiteral("place"))->text(),
              QStringLiteral("Unknown location"));
    // The fixture's origin time is midnight UTC, and the tile is expected to show 00:00 with no
    // shift to another zone.
    EXPECT_EQ(tiles[0]->findChild<ClampedText*>(QStringLiteral("timeAndDepth"))->text(),
              QStringLiteral("01/01 00:00 · Depth 12 km"));
}

// The real service over a scripted feed: a scope read less than five minutes before answers
// from memory.
class CencCataloguePageWithFeed : public CencPageFixture {
protected:
    // The factory must not run inside the base constructor: the initializer of feed comes later
    // and would set the pointer back to null. It runs when the service is first needed, and it
    // ignores the feed it is handed in favour of the fake one.
    CencCataloguePageWithFeed()
        : CencPageFixture([this](std::unique_ptr<CatalogFeed>) {
              auto made = std::make_unique<testing::FakeCatalogFeed>(&clock);
              feed = made.get();
              feed->script(QStringLiteral("cenc.catalog.cn"),
                           {testing::FakeCatalogFeed::resource(nlohmann::json::array())});
              feed->script(QStringLiteral("cenc.catalog.world"),
                           {testing::FakeCatalogFeed::resource(nlohmann::json::array())});
              return std::make_unique<FeedCencService>(std::move(made), clock);
          }) {}

    // Owned by the service after the move, so it is valid only while that service lives.
    testing::FakeCatalogFeed* feed = nullptr;
};

TEST_F(CencCataloguePageWithFeed, GoingBackToAScopeReadRecentlyAsksTheFeedNothing) {
    CencIntensityPage page(scope);
    ASSERT_TRUE(eventually([&] { return page.shown() == Shown::empty; }));
    Q_EMIT page.findChild<SegmentedControl*>()->picked(1);
    // Waiting for isLoading() alone could succeed before the scope change has taken effect.
    ASSERT_TRUE(eventually([&] { return !page.isLoading() && page.isWorldwide(); }));
    // 299 seconds is one short of the five minutes, so the first scope is still answered from
    // memory, even though its stored list is empty.
    clock.advance(299'000);
    Q_EMIT page.findChild<SegmentedControl*>()->picked(0);
    ASSERT_TRUE(eventually([&] { return !page.isLoading() && !page.isWorldwide(); }));
    EXPECT_EQ(page.shown(), Shown::empty);
    EXPECT_EQ(feed->scopes(), QStringList({QStringLiteral("cenc.catalog.cn"),
                                           QStringLiteral("cenc.catalog.world")}));
}

}  // namespace
}  // namespace varnek
