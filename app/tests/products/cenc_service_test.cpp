/*
 * Checks the catalogue and report reads of FeedCencService: sharing, caching, failures and
 * disposal. A scripted feed answers by scope and records each scope it is asked for, so the
 * recorded list shows whether a call reached the feed or was served from memory. A virtual clock
 * moves the cache through its five minutes. Reads return tasks: a test waits for one to be ready,
 * then takes its result or its failure text. A script stays in place and answers again each time
 * its scope is read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "cenc_fixtures.h"
#include "services/products/cenc/feed_cenc_service.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/qt_printers.h"
#include "support/task_failure.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::cencEventItem;
using testing::cencReportItem;
using testing::failureOf;
using testing::FakeCatalogFeed;
using testing::resultOf;
using testing::waitUntilReady;
using Step = FakeCatalogFeed::Step;

// A forced read goes to the same name with ".refresh" added, so forced and ordinary reads can be
// scripted apart.
const QString kCencWorld = QStringLiteral("cenc.catalog.world");

// Keeps the order of the events, so comparing ids also checks the order.
QList<qint64> cencIds(const QList<CencEvent>& events) {
    QList<qint64> ids;
    for (const CencEvent& event : events) {
        ids.append(event.id);
    }
    return ids;
}

class CencServiceTest : public ::testing::Test {
protected:
    CencServiceTest() {
        auto made = std::make_unique<FakeCatalogFeed>(&clock);
        // Taken before the move, because the service owns the feed from then on; tests use the
        // pointer to script it and to look at its records.
        feed = made.get();
        service = std::make_unique<FeedCencService>(std::move(made), clock);
    }

    // Waits without moving the virtual clock, so it suits only scripts without a Pause. Tests with
    // a paused read call fetchCatalog themselves and advance the clock before waiting.
    QList<qint64> catalogIds(bool force, bool world = true) {
        auto read = service->fetchCatalog(force, world);
        EXPECT_TRUE(waitUntilReady(read));
        return cencIds(resultOf(read));
    }

    testing::VirtualClock clock;
    FakeCatalogFeed* feed = nullptr;
    std::unique_ptr<FeedCencService> service;
};

TEST_F(CencServiceTest, CallersOfOneCatalogueShareTheReadUnderWayEvenWhenForced) {
    // The pause holds the first read open while the other callers arrive. Ids 2 and 1 are in
    // falling order so that a service that sorted them upwards would be noticed.
    feed->script(kCencWorld, {FakeCatalogFeed::Pause{1'000},
                              FakeCatalogFeed::resource({cencEventItem(2), cencEventItem(1)})});
    feed->script(QStringLiteral("cenc.catalog.cn"),
                 {FakeCatalogFeed::resource(json::array({cencEventItem(3)}))});

    auto first = service->fetchCatalog(false, true);
    auto second = service->fetchCatalog(false, true);
    // Joins the read under way, so no ".refresh" scope is asked for.
    auto forced = service->fetchCatalog(true, true);
    // The other catalogue has a read of its own and does not wait for the world one.
    auto china = service->fetchCatalog(false, false);
    // Checked before the clock moves: the feed is asked during the fetchCatalog call itself.
    EXPECT_EQ(feed->scopes(), QStringList({kCencWorld, QStringLiteral("cenc.catalog.cn")}));
    clock.advance(1'000);
    ASSERT_TRUE(waitUntilReady(first) && waitUntilReady(second) && waitUntilReady(forced) &&
                waitUntilReady(china));

    EXPECT_EQ(cencIds(resultOf(first)), QList<qint64>({2, 1})) << "feed order";
    EXPECT_EQ(cencIds(resultOf(second)), QList<qint64>({2, 1}));
    EXPECT_EQ(cencIds(resultOf(forced)), QList<qint64>({2, 1}));
    EXPECT_EQ(cencIds(resultOf(china)), QList<qint64>({3}));
    // Still two, so the forced call did not start a second read once the shared one was done.
    EXPECT_EQ(feed->scopes().size(), 2);
}

TEST_F(CencServiceTest, CatalogueIsKeptForFiveMinutesUnlessForced) {
    feed->script(kCencWorld, {FakeCatalogFeed::resource(json::array({cencEventItem(1)}))});
    // A different id from the ordinary script, so the result shows which of the two scopes
    // answered.
    feed->script(kCencWorld + QStringLiteral(".refresh"),
                 {FakeCatalogFeed::resource(json::array({cencEventItem(5)}))});

    EXPECT_EQ(catalogIds(false), QList<qint64>({1}));
    // One millisecond short of 300,000 the cached list is still served; at exactly 300,000 it has
    // expired. The ids are the same either way, so only the number of scopes tells a new read from
    // a cached one.
    clock.advance(299'999);
    EXPECT_EQ(catalogIds(false), QList<qint64>({1}));
    EXPECT_EQ(feed->scopes().size(), 1);
    clock.advance(1);
    EXPECT_EQ(catalogIds(false), QList<qint64>({1}));
    EXPECT_EQ(feed->scopes().size(), 2) << "at 300 s the catalogue is read again";

    EXPECT_EQ(catalogIds(true), QList<qint64>({5}));
    EXPECT_EQ(catalogIds(false), QList<qint64>({5})) << "the forced read replaced the cache";
    EXPECT_EQ(feed->scopes(),
              QStringList({kCencWorld, kCencWorld, kCencWorld + QStringLiteral(".refresh")}));
}

TEST_F(CencServiceTest, FailedCatalogueReadFailsEveryCallerAndLeavesNothingBehind) {
    // The pause lets the second caller join before the failure arrives.
    feed->script(kCencWorld, {FakeCatalogFeed::Pause{10}, CloudError(QStringLiteral("network"))});
    auto first = service->fetchCatalog(false, true);
    auto joined = service->fetchCatalog(true, true);
    clock.advance(10);
    ASSERT_TRUE(waitUntilReady(first) && waitUntilReady(joined));
    EXPECT_EQ(failureOf(first), QStringLiteral("network"));
    EXPECT_EQ(failureOf(joined), QStringLiteral("network"));

    // The failed read must be neither cached nor left as the read to join, or this call would fail
    // as well. Two scopes in total: one shared by both failed callers and one for this read.
    feed->script(kCencWorld, {FakeCatalogFeed::resource(json::array({cencEventItem(1)}))});
    EXPECT_EQ(catalogIds(false), QList<qint64>({1}));
    EXPECT_EQ(feed->scopes().size(), 2);
}

TEST_F(CencServiceTest, CatalogueAndReportFailuresPassOn) {
    // One scripted answer and the failure text that the caller should see. An empty list of steps
    // is a feed that ends without sending a resource.
    struct Case {
        const char* name;
        bool report;  // else the world catalogue
        std::vector<Step> steps;
        QString failure;
    };
    // Three kinds of failure pass through here: the feed's own refusals, documents of the wrong
    // shape, and a report whose eventId is not the one asked for. A feed that is switched off
    // looks to the caller like "feed_denied".
    const std::vector<Case> cases{
        {"switched off", false, {FakeCatalogFeed::switchedOff()}, QStringLiteral("feed_denied")},
        {"switched off", true, {FakeCatalogFeed::switchedOff()}, QStringLiteral("feed_denied")},
        {"no resource", false, {}, QStringLiteral("No element")},
        {"no resource", true, {}, QStringLiteral("No element")},
        {"object catalogue",
         false,
         {FakeCatalogFeed::resource({{"id", 1}})},
         QStringLiteral("data is not a list")},
        {"text item",
         false,
         {FakeCatalogFeed::resource({cencEventItem(1), "x"})},
         QStringLiteral("element is not an object")},
        {"item without location",
         false,
         {FakeCatalogFeed::resource(json::array({json{{"id", 1}, {"originAt", 0}}}))},
         QStringLiteral("location is missing")},
        {"list report",
         true,
         {FakeCatalogFeed::resource(json::array({cencReportItem(6)}))},
         QStringLiteral("CENC intensity report is not an object")},
        {"another event's report",
         true,
         {FakeCatalogFeed::resource(cencReportItem(5))},
         QStringLiteral("CENC report binding")},
        {"refused",
         true,
         {CloudError(QStringLiteral("feed_denied"))},
         QStringLiteral("feed_denied")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new feed and service for each case, so that no cache or script carries over. The
        // reference stays valid after the move because cenc keeps the feed alive.
        auto made = std::make_unique<FakeCatalogFeed>(&clock);
        FakeCatalogFeed& caseFeed = *made;
        FeedCencService cenc(std::move(made), clock);
        const QString scope = c.report ? QStringLiteral("cenc.report.6") : kCencWorld;
        caseFeed.script(scope, c.steps);
        if (c.report) {
            auto read = cenc.fetchReport(6, false);
            ASSERT_TRUE(waitUntilReady(read));
            EXPECT_EQ(failureOf(read), c.failure);
            // The same unforced call again. Had the failure been stored, the feed would not see
            // the scope a second time.
            auto again = cenc.fetchReport(6, false);
            ASSERT_TRUE(waitUntilReady(again));
        } else {
            auto read = cenc.fetchCatalog(false, true);
            ASSERT_TRUE(waitUntilReady(read));
            EXPECT_EQ(failureOf(read), c.failure);
            auto again = cenc.fetchCatalog(false, true);
            ASSERT_TRUE(waitUntilReady(again));
        }
        EXPECT_EQ(caseFeed.scopes(), QStringList({scope, scope})) << "nothing was cached";
    }
}

TEST_F(CencServiceTest, ReportIsKeptPerEventForFiveMinutesUnlessForced) {
    feed->script(QStringLiteral("cenc.report.6"), {FakeCatalogFeed::resource(cencReportItem(6))});
    feed->script(QStringLiteral("cenc.report.7"), {FakeCatalogFeed::resource(cencReportItem(7))});
    feed->script(QStringLiteral("cenc.report.6.refresh"),
                 {FakeCatalogFeed::resource(cencReportItem(6))});
    // Returns the finished report, so the steps below read as a timeline: 0 ms, 299,999 ms, then
    // 300,000 ms.
    const auto read = [this](qint64 id, bool force) {
        auto task = service->fetchReport(id, force);
        EXPECT_TRUE(waitUntilReady(task));
        return resultOf(task);
    };

    const CencIntensityReport six = read(6, false);
    EXPECT_EQ(six, CencIntensityReport::fromFeed(cencReportItem(6)));
    EXPECT_EQ(read(7, false).eventId, 7);
    clock.advance(299'999);
    EXPECT_EQ(read(6, false), six);
    EXPECT_EQ(feed->scopes().size(), 2);
    // Goes to the feed although the cached report is still valid for another millisecond.
    EXPECT_EQ(read(6, true), six);
    // Report 7 was read at 0 ms and expires now. The forced read of report 6 did not renew it:
    // each event has its own age.
    clock.advance(1);
    EXPECT_EQ(read(7, false).eventId, 7);
    EXPECT_EQ(
        feed->scopes(),
        QStringList({QStringLiteral("cenc.report.6"), QStringLiteral("cenc.report.7"),
                     QStringLiteral("cenc.report.6.refresh"), QStringLiteral("cenc.report.7")}));
}

TEST_F(CencServiceTest, DisposedServiceFailsWithTheFeedsError) {
    // The service hands disposal on to its feed, once. Later calls still return tasks, which fail
    // with the feed's "session_expired" and become ready without the clock moving.
    service->dispose();
    EXPECT_EQ(feed->disposals(), 1);
    auto catalog = service->fetchCatalog(false, true);
    auto report = service->fetchReport(1, false);
    ASSERT_TRUE(waitUntilReady(catalog) && waitUntilReady(report));
    EXPECT_EQ(failureOf(catalog), QStringLiteral("session_expired"));
    EXPECT_EQ(failureOf(report), QStringLiteral("session_expired"));
}

}  // namespace
}  // namespace varnek
