/*
 * Drives the moment tensor list through a scripted service whose reads stay pending until a test
 * answers them, and checks what the list then shows. A test builds a body, waits with eventually
 * until the expected read has arrived, settles that read with resolve or fail, and calls settle so
 * the waiting coroutine can go on before any widget is inspected. Tile clicks end up in one vector
 * of ids held by the fixture. The last test uses the feed-backed service and a whole panel
 * instead, to follow the way from list to detail and back.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollBar>

#include <nlohmann/json.hpp>

#include "moment_tensor/moment_tensor_test_support.h"
#include "services/products/moment_tensors/feed_moment_tensor_service.h"
#include "support/eventually.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"
#include "ui/detail/lazy_tile_list.h"
#include "ui/detail/pull_refresh_list.h"
#include "ui/moment_tensor/mini_chip.h"
#include "ui/moment_tensor/moment_tensor_detail.h"
#include "ui/moment_tensor/moment_tensor_list_body.h"
#include "ui/moment_tensor/moment_tensor_pages.h"
#include "ui/moment_tensor/solution_tile.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::eventually;
using testing::FakeCatalogFeed;
using Shown = MomentTensorListBody::Shown;

// The total travels on each solution, not on the reply, so two items of one reply may disagree
// about it or lack it.
MomentTensorSolution solutionOf(qint64 mtId, std::optional<qint64> fullCount = std::nullopt) {
    MomentTensorSolution solution;
    solution.mtId = mtId;
    solution.region = QStringLiteral("REGION %1").arg(mtId);
    solution.fullCount = fullCount;
    return solution;
}

// The body must have a ClampedText child named "subtitle", since the lookup result is used without
// a null check.
QString subtitleOf(const QWidget& body) {
    return body.findChild<ClampedText*>(QStringLiteral("subtitle"))->text();
}

// Asks the widget tree anew at each call, so tiles replaced by a later reply are not carried over.
// The body owns the tiles returned.
QList<SolutionTile*> tilesOf(const QWidget& body) {
    return body.findChildren<SolutionTile*>();
}

// click() runs the connected slots before it returns, so a test can check the effect on the next
// line. The named button must exist.
void press(const QWidget& view, const QString& name) {
    view.findChild<QAbstractButton*>(name)->click();
}

class MomentTensorListTest : public ::testing::Test {
protected:
    // Building a body is enough to start its first read. Without an argument the back action is an
    // empty function. Tests hold the body as a local, so it is destroyed before the fixture
    // members it was built from.
    std::unique_ptr<MomentTensorListBody> bodyWith(std::function<void()> back = {}) {
        return std::make_unique<MomentTensorListBody>(
            service, noRegions.regions, clock,
            MomentTensorListBody::Actions{
                .select = [this](const MomentTensorSolution& s) { selected.push_back(s.mtId); },
                .back = std::move(back)});
    }
    // Lets the list body's coroutines run their turns.
    static void settle() { runPostedResumes(); }

    // The expected texts are the English ones, so the language is set before any body exists.
    testing::InterfaceLanguage english{QStringLiteral("en")};
    testing::VirtualClock clock;
    // Its destructor fails the reads still waiting, so a test may end with one unanswered.
    testing::ScriptedMomentTensors service;
    testing::NoRegions noRegions;
    std::vector<qint64> selected;
};

// Each row answers the first read in its own way; the loading row leaves it pending, which keeps
// the spinner up.
TEST_F(MomentTensorListTest, FourStatesWithTheirSubtitles) {
    struct Case {
        const char* name;
        std::function<void(testing::ScriptedMomentTensors&)> reply;
        Shown shown;
        const char* subtitle;
    };
    // The total is taken from the first item alone: 860 on item 1 gives "2 / 860" although item 2
    // says 900, while 860 on item 2 only gives no total at all.
    const std::vector<Case> cases{
        {"loading", [](auto&) {}, Shown::spinner, "Latest 0 solutions · EMSC"},
        {"failed",
         [](auto& s) {
             s.fetches[0]->fail(std::make_exception_ptr(std::runtime_error("feed gone")));
         },
         Shown::failure, "Latest 0 solutions · EMSC"},
        {"empty", [](auto& s) { s.fetches[0]->resolve({}); }, Shown::empty,
         "Latest 0 solutions · EMSC"},
        {"total from the first item",
         [](auto& s) {
             s.fetches[0]->resolve({solutionOf(1, 860), solutionOf(2, 900)});
         },
         Shown::list, "Latest 2 / 860 solutions total · EMSC"},
        {"no total on the first item",
         [](auto& s) {
             s.fetches[0]->resolve({solutionOf(1), solutionOf(2, 860)});
         },
         Shown::list, "Latest 2 solutions · EMSC"},
    };
    for (const Case& c : cases) {
        // The previous case's body is gone: its read may end unanswered.
        for (const auto& reply : service.fetches) {
            // Replies the case already answered are reached as well, so this relies on fail being
            // allowed after an answer.
            reply->fail(std::make_exception_ptr(std::runtime_error("case over")));
        }
        // The released coroutines run before the vectors are cleared; from then on index 0 means
        // the new body's read.
        settle();
        service.fetches.clear();
        service.forces.clear();
        const auto body = bodyWith();
        // Has to be fatal, because the lines below index the first entry of both vectors.
        ASSERT_TRUE(eventually([&] { return service.fetches.size() == 1; })) << c.name;
        EXPECT_FALSE(service.forces[0]) << c.name;
        c.reply(service);
        settle();
        EXPECT_EQ(body->shown(), c.shown) << c.name;
        EXPECT_EQ(subtitleOf(*body), QString::fromUtf8(c.subtitle)) << c.name;
        // Checks both directions: the retry button is there after a failure and absent in the
        // other states.
        EXPECT_EQ(body->findChild<QWidget*>(QStringLiteral("action")) != nullptr,
                  c.shown == Shown::failure)
            << c.name;
    }
}

TEST_F(MomentTensorListTest, FailureShowsItsTextAndRetryForcesANewRead) {
    const auto body = bodyWith();
    ASSERT_TRUE(eventually([&] { return service.fetches.size() == 1; }));
    // The message is partly non-ASCII, so the check below also covers its decoding from UTF-8.
    service.fetches[0]->fail(
        std::make_exception_ptr(std::runtime_error("MTWS 响应不是 JSON 数组")));
    settle();
    ASSERT_EQ(body->shown(), Shown::failure);
    EXPECT_EQ(body->findChild<QLabel*>(QStringLiteral("detail"))->text(),
              QStringLiteral("MTWS 响应不是 JSON 数组"));

    press(*body, QStringLiteral("action"));
    ASSERT_TRUE(eventually([&] { return service.fetches.size() == 2; }));
    EXPECT_TRUE(service.forces[1]);
    // With no tiles to keep, a retry goes back to the spinner. This is checked while the second
    // read is still pending.
    EXPECT_EQ(body->shown(), Shown::spinner);
    service.fetches[1]->resolve({solutionOf(5)});
    settle();
    EXPECT_EQ(body->shown(), Shown::list);
    ASSERT_EQ(tilesOf(*body).size(), 1);
    // The click goes through the select action, which records the tile's id.
    tilesOf(*body).front()->click();
    EXPECT_EQ(selected, std::vector<qint64>{5});
}

// Once tiles are up, neither a pending refresh nor its failure may replace them, in contrast to a
// failed first read.
TEST_F(MomentTensorListTest, AFailedRefreshOverTilesChangesNothingShown) {
    const auto body = bodyWith();
    ASSERT_TRUE(eventually([&] { return service.fetches.size() == 1; }));
    service.fetches[0]->resolve({solutionOf(1, 860)});
    settle();
    const QString subtitle = subtitleOf(*body);

    press(*body, QStringLiteral("refresh"));
    ASSERT_TRUE(eventually([&] { return service.fetches.size() == 2; }));
    EXPECT_TRUE(service.forces[1]);
    // The refresh is still unanswered here, and the list stays instead of giving way to the
    // spinner.
    EXPECT_EQ(body->shown(), Shown::list);
    service.fetches[1]->fail(std::make_exception_ptr(std::runtime_error("offline")));
    settle();
    EXPECT_EQ(body->shown(), Shown::list);
    EXPECT_EQ(tilesOf(*body).size(), 1);
    EXPECT_EQ(subtitleOf(*body), subtitle);
    EXPECT_EQ(body->findChild<QWidget*>(QStringLiteral("action")), nullptr);
}

TEST_F(MomentTensorListTest, RepliesApplyInTheOrderTheyArriveAndPullingForcesARead) {
    const auto body = bodyWith();
    ASSERT_TRUE(eventually([&] { return service.fetches.size() == 1; }));
    auto* list = body->findChild<PullRefreshList*>();
    // Emits the list's signal directly in place of a pull gesture. The first read is still
    // pending, so this also shows that a second read starts without waiting for it.
    Q_EMIT list->refreshRequested();
    ASSERT_TRUE(eventually([&] { return service.fetches.size() == 2; }));
    EXPECT_TRUE(service.forces[1]);

    // The later load answers first; the first load's reply, arriving last, wins.
    service.fetches[1]->resolve({solutionOf(2), solutionOf(3)});
    settle();
    EXPECT_EQ(tilesOf(*body).size(), 2);
    service.fetches[0]->resolve({solutionOf(1)});
    settle();
    // The last reply replaces the two earlier items instead of adding to them, so one item and one
    // tile remain.
    ASSERT_EQ(body->items().size(), 1);
    EXPECT_EQ(body->items().front().mtId, 1);
    EXPECT_EQ(tilesOf(*body).size(), 1);
}

TEST_F(MomentTensorListTest, AReplyAfterTheBodyWentChangesNothing) {
    auto body = bodyWith();
    ASSERT_TRUE(eventually([&] { return service.fetches.size() == 1; }));
    // The body goes while its read is pending, so the coroutine is resumed only after the widget's
    // destruction.
    body.reset();
    service.fetches[0]->resolve({solutionOf(1)});
    settle();
    // No widget is left to inspect; the test passes by getting through settle without a crash.
    SUCCEED();
}

TEST_F(MomentTensorListTest, TileShowsMagnitudeTimeAndOnlyTheChipsItHas) {
    MomentTensorSolution tie = solutionOf(1);
    // 5.25 is exact in binary and therefore a true tie. Expecting 5.3 demands rounding half away
    // from zero, where rounding half to even would give 5.2.
    tie.eventMagnitude = 5.25;
    MomentTensorSolution bare = solutionOf(2);
    // With mw removed and the rest as solutionOf leaves it, this tile has neither a magnitude nor
    // a time to print.
    bare.mw = std::nullopt;
    const auto body = bodyWith();
    ASSERT_TRUE(eventually([&] { return service.fetches.size() == 1; }));
    service.fetches[0]->resolve({tie, bare});
    settle();
    const QList<SolutionTile*> tiles = tilesOf(*body);
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0]->findChild<QLabel*>(QStringLiteral("magnitude"))->text(),
              QStringLiteral("M5.3"));
    EXPECT_EQ(tiles[1]->findChild<QLabel*>(QStringLiteral("magnitude"))->text(),
              QStringLiteral("M—"));
    EXPECT_EQ(tiles[1]->findChild<QLabel*>(QStringLiteral("time"))->text(),
              QStringLiteral("Time unknown"));
    // Without catalogue and preference only the mechanism chip stands.
    EXPECT_EQ(tiles[1]->findChildren<MiniChip*>().size(), 1);
    // The mechanism text is expected in Chinese even though the interface language is English.
    EXPECT_EQ(tiles[1]->findChild<MiniChip*>()->text(), QStringLiteral("未知"));
}

// With 200 rows in a 600 pixel high body, only the tiles near the viewport may exist, both at the
// top and after a jump to the end.
TEST_F(MomentTensorListTest, TilesAreBuiltAsTheyScrollIntoView) {
    QList<MomentTensorSolution> items;
    for (int id = 1; id <= 200; ++id) {
        items.append(solutionOf(id));
    }
    const auto body = bodyWith();
    // The body needs a real size and must be shown, since the viewport decides which tiles get
    // built.
    body->resize(360, 600);
    body->show();
    ASSERT_TRUE(eventually([&] { return service.fetches.size() == 1; }));
    service.fetches[0]->resolve(items);
    settle();
    QCoreApplication::processEvents();
    auto* column = body->findChild<LazyTileList*>();
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->rowCount(), 200);
    EXPECT_LT(column->builtTiles().size(), 20);

    QScrollBar* scroll = column->verticalScrollBar();
    // Without a scroll range the next line would move nothing and the end of the list would go
    // untested.
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());
    // No events are processed after the scroll, so the tiles at the new position must be built by
    // setValue itself.
    const QList<QWidget*> built = column->builtTiles();
    EXPECT_LT(built.size(), 20);
    // The last built tile must be row 200, which the recorded id proves.
    qobject_cast<SolutionTile*>(built.back())->click();
    EXPECT_EQ(selected, std::vector<qint64>{200});
    const QWidget* footer = body->findChild<QLabel*>(QStringLiteral("footer"));
    EXPECT_GE(footer->y(), built.back()->geometry().bottom());
}

// The empty default function of bodyWith is what leaves the button out of the second body.
TEST_F(MomentTensorListTest, OnlyTheBodyWithABackActionHasABackButton) {
    int backs = 0;
    const auto page = bodyWith([&backs] { ++backs; });
    const auto panel = bodyWith();
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("back")), nullptr);
    press(*page, QStringLiteral("back"));
    EXPECT_EQ(backs, 1);
}

// The real service's cache serves the list made again after each return from a detail.
TEST(MomentTensorPanel, EachSelectionGetsAFreshDetailAndReturningReadsTheCache) {
    testing::InterfaceLanguage english(QStringLiteral("en"));
    testing::VirtualClock clock;
    testing::NoRegions noRegions;
    auto feed = std::make_unique<FakeCatalogFeed>(&clock);
    // The service takes ownership of the feed below; this plain pointer stays valid as long as the
    // service lives.
    FakeCatalogFeed* scripted = feed.get();
    scripted->script(QStringLiteral("moment.catalog.200"),
                     {FakeCatalogFeed::resource(
                         json::array({{{"mtId", 11}, {"mw", 6.4}}, {{"mtId", 12}, {"mw", 5.1}}}))});
    FeedMomentTensorService service(std::move(feed), clock);
    MomentTensorPanel panel({service, noRegions.regions, clock}, 360);

    // Looks the view up afresh each time, because the panel makes new ones. Gives null while a
    // detail is shown or the list is still loading.
    const auto listShown = [&panel] {
        auto* body = qobject_cast<MomentTensorListBody*>(panel.shownView());
        return body != nullptr && body->shown() == Shown::list ? body : nullptr;
    };
    // Waits for the list, clicks the tile at index and reads the shown view straight away, so the
    // panel must switch within the click. Gives null if no detail is shown.
    const auto pick = [&](int index) {
        EXPECT_TRUE(eventually([&] { return listShown() != nullptr; }));
        tilesOf(*listShown())[index]->click();
        return qobject_cast<MomentTensorDetail*>(panel.shownView());
    };
    // A QPointer turns null when its widget is deleted, so the first detail can still be asked
    // about after it has gone.
    QPointer<MomentTensorDetail> first = pick(0);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->solution().mtId, 11);
    first->findChild<QAbstractButton*>(QStringLiteral("back"))->click();
    MomentTensorDetail* second = pick(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->solution().mtId, 12);
    // The old detail may be deleted some time after the switch, hence the wait.
    EXPECT_TRUE(eventually([&] { return first.isNull(); }));
    // The list was loaded twice, once before each pick, yet the feed saw one request.
    EXPECT_EQ(scripted->scopes(), QStringList{QStringLiteral("moment.catalog.200")});
}

}  // namespace
}  // namespace varnek
