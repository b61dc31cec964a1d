/*
 * Checks how the moment-tensor service reads its catalogue and the official beachball images from
 * a scripted feed. A plain fetch uses the catalogue scope and may be answered from memory, while a
 * forced one goes to the refresh scope and replaces what is kept. Images are requested anew each
 * time. The feed's scope list shows which calls led to a request, and the virtual clock decides
 * when the kept catalogue is too old.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/products/moment_tensors/feed_moment_tensor_service.h"
#include "services/products/moment_tensors/moment_tensor_records.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/qt_printers.h"
#include "support/task_failure.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::failureOf;
using testing::FakeCatalogFeed;
using testing::resultOf;
using testing::waitUntilReady;
using Step = FakeCatalogFeed::Step;

const QString kMomentCatalog = QStringLiteral("moment.catalog.200");
const QString kMomentRefresh = QStringLiteral("moment.catalog.200.refresh");

// Reduces solutions to their ids in the given order, so one comparison covers both content and
// order.
QList<qint64> momentIds(const QList<MomentTensorSolution>& solutions) {
    QList<qint64> ids;
    for (const MomentTensorSolution& solution : solutions) {
        ids.append(solution.mtId);
    }
    return ids;
}

class MomentTensorServiceTest : public ::testing::Test {
protected:
    MomentTensorServiceTest() {
        auto made = std::make_unique<FakeCatalogFeed>(&clock);
        // The service takes ownership of the feed on the next line; this pointer stays usable for
        // as long as the service exists.
        feed = made.get();
        service = std::make_unique<FeedMomentTensorService>(std::move(made), clock);
    }

    // Waits until the task is finished but hands back the task and not its value, so a test can go
    // on to read either the result or the failure.
    QCoro::Task<QList<MomentTensorSolution>> fetch(bool force) {
        auto task = service->fetch(force);
        EXPECT_TRUE(waitUntilReady(task));
        return task;
    }
    QList<qint64> fetchIds(bool force) {
        auto task = fetch(force);
        return momentIds(resultOf(task));
    }

    testing::VirtualClock clock;
    FakeCatalogFeed* feed = nullptr;
    std::unique_ptr<FeedMomentTensorService> service;
};

TEST_F(MomentTensorServiceTest, KeepsObjectsWithAnIdInFeedOrder) {
    // Of the six elements only 9 and 7 remain. The text, the number, the object without an id and
    // the one with id 0 are dropped without failing the read.
    feed->script(kMomentCatalog,
                 {FakeCatalogFeed::resource(json::array({{{"mtId", 9}, {"region", "B"}},
                                                         {{"mtId", 7}},
                                                         "x",
                                                         {{"region", "A"}},
                                                         3,
                                                         {{"mtId", 0}}}))});
    auto task = fetch(false);
    const QList<MomentTensorSolution> solutions = resultOf(task);
    EXPECT_EQ(momentIds(solutions), QList<qint64>({9, 7}));
    EXPECT_EQ(solutions.front().region, QStringLiteral("B"));
    EXPECT_EQ(feed->scopes(), QStringList({kMomentCatalog}));
}

// Two scopes with different ids, 7 and 8, show where a result came from. The lifetime is 300,000
// ms: at 299,999 the kept list still serves.
TEST_F(MomentTensorServiceTest, CatalogueIsKeptForFiveMinutesAndAFailedReadKeepsIt) {
    feed->script(kMomentCatalog, {FakeCatalogFeed::resource(json::array({{{"mtId", 7}}}))});
    feed->script(kMomentRefresh, {FakeCatalogFeed::resource(json::array({{{"mtId", 8}}}))});

    EXPECT_EQ(fetchIds(false), QList<qint64>({7}));
    clock.advance(299'999);
    EXPECT_EQ(fetchIds(false), QList<qint64>({7}));
    EXPECT_EQ(feed->scopes(), QStringList({kMomentCatalog}));

    EXPECT_EQ(fetchIds(true), QList<qint64>({8}));
    EXPECT_EQ(fetchIds(false), QList<qint64>({8})) << "the forced read replaced the cache";

    // Scripting the scope again replaces its earlier answer, so the next forced read fails. The
    // list holding 8 has to survive that.
    feed->script(kMomentRefresh, {CloudError(QStringLiteral("network"))});
    auto failed = fetch(true);
    EXPECT_EQ(failureOf(failed), QStringLiteral("network"));
    EXPECT_EQ(fetchIds(false), QList<qint64>({8}));
    EXPECT_EQ(feed->scopes(), QStringList({kMomentCatalog, kMomentRefresh, kMomentRefresh}));

    // The forced read happened at 299,999, so its list is now exactly 300,000 ms old and no longer
    // serves. The plain fetch asks the catalogue scope again and gets 7, as the fourth request.
    clock.advance(300'000);
    EXPECT_EQ(fetchIds(false), QList<qint64>({7}));
    EXPECT_EQ(feed->scopes().size(), 4);
}

TEST_F(MomentTensorServiceTest, ConcurrentReadsAreNotShared) {
    feed->script(kMomentRefresh, {FakeCatalogFeed::Pause{10},
                                  FakeCatalogFeed::resource(json::array({{{"mtId", 7}}}))});
    auto first = service->fetch(true);
    // Started before the clock moves, so the first read is still waiting in its pause. The second
    // sends its own request and does not join it.
    auto second = service->fetch(true);
    clock.advance(10);
    ASSERT_TRUE(waitUntilReady(first) && waitUntilReady(second));
    EXPECT_EQ(momentIds(resultOf(second)), QList<qint64>({7}));
    EXPECT_EQ(feed->scopes(), QStringList({kMomentRefresh, kMomentRefresh}));
}

TEST_F(MomentTensorServiceTest, CatalogueFailures) {
    // An answer that is not an array fails as a whole, and so does one with a text id such as "8",
    // although elements without an id are merely skipped. The empty script stands for a feed that
    // ends without giving a resource.
    const std::vector<std::pair<std::vector<Step>, QString>> cases{
        {{FakeCatalogFeed::resource({{"mtId", 7}})}, QStringLiteral("MTWS 响应不是 JSON 数组")},
        {{FeedResource{std::nullopt, 1}}, QStringLiteral("MTWS 响应不是 JSON 数组")},
        {{FakeCatalogFeed::resource(json::array({{{"mtId", 7}}, {{"mtId", "8"}}}))},
         QStringLiteral("mtId is not an integer")},
        {{FakeCatalogFeed::switchedOff()}, QStringLiteral("feed_denied")},
        {{}, QStringLiteral("No element")},
    };
    for (const auto& [steps, failure] : cases) {
        SCOPED_TRACE(failure.toStdString());
        feed->script(kMomentCatalog, steps);
        // The count must rise by one for each row: a failure is not kept, so the next plain fetch
        // asks the feed again.
        const qsizetype before = feed->scopes().size();
        auto task = fetch(false);
        EXPECT_EQ(failureOf(task), failure);
        EXPECT_EQ(feed->scopes().size(), before + 1) << "nothing was cached";
    }
}

TEST_F(MomentTensorServiceTest, BeachballIsTheDecodedPngAndNeverKept) {
    // Sixteen bytes, the PNG signature and the start of a header chunk. That is no complete image,
    // so the service hands on the decoded bytes without needing them to form a picture.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    feed->script(QStringLiteral("moment.image.7"),
                 {FakeCatalogFeed::resource({{"png", png.toBase64().toStdString()}})});
    // The second round has to produce a second request, which shows that the first image was not
    // stored.
    for (int read = 0; read < 2; ++read) {
        auto task = service->fetchOfficialBeachball(7);
        ASSERT_TRUE(waitUntilReady(task));
        EXPECT_EQ(resultOf(task), png);
    }
    EXPECT_EQ(feed->scopes(),
              QStringList({QStringLiteral("moment.image.7"), QStringLiteral("moment.image.7")}));
}

TEST_F(MomentTensorServiceTest, BeachballUpToTheCapIsRead) {
    // Exactly the permitted size, so this pins the limit as inclusive; one byte more is refused in
    // the next test. The size applies to the decoded bytes, as the Base64 text is about a third
    // longer.
    const QByteArray largest(moment_tensor_records::kMaxOfficialBeachballBytes, '\x89');
    feed->script(QStringLiteral("moment.image.7"),
                 {FakeCatalogFeed::resource({{"png", largest.toBase64().toStdString()}})});
    auto task = service->fetchOfficialBeachball(7);
    ASSERT_TRUE(waitUntilReady(task));
    EXPECT_EQ(resultOf(task), largest);
}

TEST_F(MomentTensorServiceTest, BeachballFailures) {
    const QByteArray tooLarge(moment_tensor_records::kMaxOfficialBeachballBytes + 1, '\x89');
    // The first Base64 row has 11 characters and lacks its padding, the second contains a
    // character outside the alphabet. Both are refused instead of being decoded as far as
    // possible.
    const std::vector<std::pair<Step, QString>> cases{
        {FakeCatalogFeed::resource({{"png", tooLarge.toBase64().toStdString()}}),
         QStringLiteral("beachball image is too large")},
        {FakeCatalogFeed::resource({{"png", "iVBORw0KGgo"}}), QStringLiteral("Base64 encoding")},
        {FakeCatalogFeed::resource({{"png", "iVBO*w0KGgo="}}), QStringLiteral("Base64 encoding")},
        {FakeCatalogFeed::resource({{"png", 5}}), QStringLiteral("png is not a text")},
        {FakeCatalogFeed::resource({{"image", "iVBORw=="}}), QStringLiteral("png is missing")},
        {FakeCatalogFeed::resource(json::array({"iVBORw=="})),
         QStringLiteral("beachball image is not an object")},
        {FeedResource{std::nullopt, 1}, QStringLiteral("beachball image is not an object")},
        {FakeCatalogFeed::switchedOff(), QStringLiteral("feed_denied")},
    };
    for (const auto& [step, failure] : cases) {
        SCOPED_TRACE(failure.toStdString());
        // One scope serves for all the rows, which works because images are not kept and each row
        // therefore reaches the newly scripted step.
        feed->script(QStringLiteral("moment.image.3"), {step});
        auto task = service->fetchOfficialBeachball(3);
        ASSERT_TRUE(waitUntilReady(task));
        EXPECT_EQ(failureOf(task), failure);
    }
}

TEST_F(MomentTensorServiceTest, DisposeClosesTheFeed) {
    service->dispose();
    // dispose() closes the feed without destroying it, so the fake can still be asked. A later
    // fetch fails through its task with session_expired.
    EXPECT_EQ(feed->disposals(), 1);
    auto task = fetch(false);
    EXPECT_EQ(failureOf(task), QStringLiteral("session_expired"));
}

}  // namespace
}  // namespace varnek
