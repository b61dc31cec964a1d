/*
 * Checks how the ground service turns feed answers into GroundInfo values, when it reuses one, and
 * what it leaves in its JSON cache file. The fixture runs a real FeedJshisGroundService on a
 * scripted feed and a virtual clock, so requests can be counted through the feed's scope list and
 * time moves only when a test moves it. Answers reach the file through LatestValueWriter after the
 * fetch has finished, so tests either poll the file or settle the writes before they touch it.
 * Replacing the service drops what it held in memory and leaves the file, which is how the tests
 * imitate a restart.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "async/latest_value_writer.h"
#include "services/products/jshis/feed_jshis_ground_service.h"
#include "services/products/jshis/jshis_ground_cache_file.h"
#include "support/eventually.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::FakeCatalogFeed;
using testing::resultOf;
using testing::waitUntilReady;

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;

const QString kTokyoScope = QStringLiteral("jshis.35.000000,139.000000");
const QString kTokyoKey = QStringLiteral("15556_50000");

// A write job that succeeds without touching the file: an empty Failure means nothing went wrong.
// It is useful only for its place in the queue.
QCoro::Task<LatestValueWriter::Failure> writeNothing() {
    co_return std::nullopt;
}

// Member order matters here. The initializer of service calls makeService(), which uses dir and
// clock and assigns feed, so those three must be declared first; a feed declared later would be
// reset to null by its own initializer. Destruction runs the other way, so the service goes before
// the clock and the folder.
class JshisGroundServiceTest : public ::testing::Test {
protected:
    // The temporary folder is removed with the fixture, so a write still under way must end first.
    void TearDown() override { settleCacheWrites(); }

    // Writes run one at a time, and a waiting one gives way to a newer: once this empty one is
    // through, no write of the file is running or waiting.
    void settleCacheWrites() {
        // Going through the writer for the same path puts this job in line with the service's own
        // writes.
        auto settled = LatestValueWriter::forTarget(cachePath()).submit(&writeNothing);
        EXPECT_TRUE(waitUntilReady(settled));
    }

    QString cachePath() const {
        return dir.filePath(QStringLiteral("cache/varnek_jshis_ground.json"));
    }

    // A new service on a new feed, reading the same cache file.
    std::unique_ptr<FeedJshisGroundService> makeService() {
        auto made = std::make_unique<FakeCatalogFeed>(&clock);
        // The raw pointer is taken before ownership moves into the service. It is good only as
        // long as that service lives, and each call points feed at the newest one.
        feed = made.get();
        return std::make_unique<FeedJshisGroundService>(std::move(made), clock, cachePath());
    }

    // Runs one lookup to its end. A timeout is recorded as a test failure and gives a default
    // GroundInfo, so the caller's later checks still run; a failed task throws from resultOf.
    GroundInfo fetch(double latitude, double longitude) {
        auto task = service->fetch(latitude, longitude);
        if (!waitUntilReady(task)) {
            ADD_FAILURE() << "the fetch did not finish";
            return {};
        }
        return resultOf(task);
    }

    // A file that cannot be opened gives a JSON null, and malformed text gives a discarded value
    // because parse is told not to throw. Neither is an object, so callers test is_object() before
    // looking up keys.
    json readCache() const {
        QFile file(cachePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        return json::parse(file.readAll().toStdString(), nullptr, false);
    }

    // What the cache file holds once it holds the key.
    json cacheHolding(const QString& key) {
        json content;
        // qWaitFor keeps the event loop turning between polls. The content returned is the last
        // one read, even if the wait ran out.
        const bool held = QTest::qWaitFor(
            [&] {
                content = readCache();
                return content.is_object() && content.contains(key.toStdString());
            },
            testing::kEventuallyMs);
        EXPECT_TRUE(held) << "the cache file never held " << key.toStdString();
        return content;
    }

    // Builds the feed's answer for a position. The "at" time is what the answer's age is counted
    // from, so tests choose it relative to the virtual clock.
    json record(double arv600, qint64 at) const {
        return {{"arv600", arv600}, {"avs", 350.5}, {"arv", 1.2}, {"meshcode", "5339"}, {"at", at}};
    }

    QTemporaryDir dir;
    testing::VirtualClock clock;
    FakeCatalogFeed* feed = nullptr;
    std::unique_ptr<FeedJshisGroundService> service = makeService();
};

TEST_F(JshisGroundServiceTest, CallersOfOneMeshShareOneLookupInTheFirstCallersScope) {
    // The pause keeps the first lookup open until the clock moves, so the second caller arrives
    // while it is still running.
    feed->script(kTokyoScope, {FakeCatalogFeed::Pause{1'000},
                               FakeCatalogFeed::resource(record(1.5, clock.nowMs()))});
    auto first = service->fetch(35.0, 139.0);
    // This position differs by 0.001 degrees but lies in the same mesh, so it joins the open
    // lookup; no scope of its own is scripted or requested.
    auto second = service->fetch(35.001, 139.001);
    EXPECT_FALSE(first.isReady());
    clock.advance(1'000);
    ASSERT_TRUE(waitUntilReady(first) && waitUntilReady(second));
    EXPECT_EQ(resultOf(first).arv600, 1.5);
    const GroundInfo shared = resultOf(second);
    EXPECT_EQ(shared.arv600, 1.5);
    EXPECT_EQ(shared.meshcode, QStringLiteral("5339"));

    // A third position in the mesh comes after the lookup has ended, so it tests the stored entry
    // and not the sharing. The scope list still holds one request.
    EXPECT_EQ(fetch(35.0005, 139.0).avs, 350.5) << "from the cache";
    EXPECT_EQ(feed->scopes(), QStringList{kTokyoScope});
}

// The rows sit on both sides of two limits: latitude 20.0 and longitude 154.0 are still asked
// about, while 19.99 and 154.01 are answered without a request.
TEST_F(JshisGroundServiceTest, OnlyPositionsInJapanAreLookedUp) {
    const struct {
        double latitude;
        double longitude;
        const char* scope;  // none when nothing may be asked
    } cases[] = {
        {19.99, 139.0, nullptr},
        {20.0, 139.0, "jshis.20.000000,139.000000"},
        {35.0, 154.0, "jshis.35.000000,154.000000"},
        {35.0, 154.01, nullptr},
    };
    for (const auto& c : cases) {
        // The scope list grows over the whole loop, so mid(asked) cuts out just the requests of
        // this row.
        const qsizetype asked = feed->scopes().size();
        const GroundInfo info = fetch(c.latitude, c.longitude);
        // Both kinds of row end negative: one because the feed has no answer for the scope, the
        // other because no question was sent.
        EXPECT_TRUE(info.negative) << "nothing is scripted";
        EXPECT_EQ(info.at, clock.nowMs());
        EXPECT_EQ(feed->scopes().mid(asked),
                  c.scope ? QStringList{QString::fromLatin1(c.scope)} : QStringList{})
            << c.latitude << ", " << c.longitude;
    }
}

// Whatever goes wrong with the feed, the fetch itself succeeds with a negative entry stamped with
// the current time. A switched-off scope is an expected state and logs nothing; the other rows log
// one warning each.
TEST_F(JshisGroundServiceTest, FailuresAndSwitchedOffScopesGiveNegativeEntries) {
    const struct {
        FakeCatalogFeed::Step step;
        bool logged;
    } cases[] = {
        {FakeCatalogFeed::switchedOff(), false},
        {CloudError(QStringLiteral("network")), true},
        {FormatError("Invalid signed feed resource"), true},
        {FakeCatalogFeed::End{}, true},
        {FakeCatalogFeed::resource(json::array()), true},
        {FakeCatalogFeed::resource(json{{"arv600", "1.8"}}), true},
        {FakeCatalogFeed::resource(json{{"at", 1e16}}), true},
    };
    double latitude = 30.0;
    for (const auto& c : cases) {
        // Each row moves to a new mesh, from 30.1 to 30.7, because the negative entry of the row
        // before would otherwise answer from the cache. Formatting with six decimals hides the
        // rounding error that the repeated additions build up.
        latitude += 0.1;
        feed->script(QStringLiteral("jshis.%1,139.000000").arg(latitude, 0, 'f', 6), {c.step});
        // Created right before the fetch, so the count covers the warnings of this row alone.
        const testing::LogCapture log;
        const GroundInfo info = fetch(latitude, 139.0);
        EXPECT_TRUE(info.negative) << latitude;
        EXPECT_FALSE(info.arv600);
        EXPECT_EQ(info.at, clock.nowMs());
        EXPECT_EQ(log.warnings().size(), c.logged ? 1 : 0) << latitude;
    }
}

TEST_F(JshisGroundServiceTest, NonFinitePositionsFailAtOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [latitude, longitude] :
         {std::pair{nan, 139.0}, std::pair{35.0, std::numeric_limits<double>::infinity()}}) {
        // The call itself does not throw. It returns a task that is already finished, and the
        // error comes out when the result is read.
        auto task = service->fetch(latitude, longitude);
        ASSERT_TRUE(task.isReady());
        EXPECT_ANY_THROW(resultOf(task));
    }
    EXPECT_TRUE(feed->scopes().isEmpty());
}

// How long an answer serves: it is fetched, the clock moves, and the next fetch either
// reuses it or asks again.
TEST_F(JshisGroundServiceTest, AnswersServeForTheirLifetime) {
    const qint64 start = clock.nowMs();
    // Pairs of rows close in on each limit: 6 hours for a negative entry, 90 days for data. An
    // "at" slightly ahead of the clock is tolerated, 4 minutes but not 6, and data without "at" is
    // used once but not kept as fresh.
    const struct {
        const char* what;
        FeedResource answer;
        qint64 laterMs;
        bool asksAgain;
    } cases[] = {
        {"no data, just short of 6 h", FakeCatalogFeed::switchedOff(), 6 * kHourMs - kMinuteMs,
         false},
        {"no data at 6 h", FakeCatalogFeed::switchedOff(), 6 * kHourMs, true},
        {"data just short of 90 days", FakeCatalogFeed::resource(record(1.1, start)),
         90 * kDayMs - 1, false},
        {"data at 90 days", FakeCatalogFeed::resource(record(1.1, start)), 90 * kDayMs, true},
        {"data 4 minutes ahead", FakeCatalogFeed::resource(record(1.1, start + 4 * kMinuteMs)), 0,
         false},
        {"data 6 minutes ahead", FakeCatalogFeed::resource(record(1.1, start + 6 * kMinuteMs)), 0,
         true},
        {"data without \"at\"", FakeCatalogFeed::resource(json{{"arv600", 1.8}}), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before may have moved the clock by up to 90 days, while the scripted records are
        // dated from start.
        clock.setWallMs(start);
        // A new service also brings a new feed, so the scope count below starts from zero.
        service = makeService();
        feed->script(kTokyoScope, {c.answer});
        const GroundInfo first = fetch(35.0, 139.0);
        clock.setWallMs(start + c.laterMs);
        const GroundInfo second = fetch(35.0, 139.0);
        // The scripted answer is played again for a second request, so the values match either way
        // and only the number of requests tells reuse from a new lookup.
        EXPECT_EQ(feed->scopes().size(), c.asksAgain ? 2 : 1);
        EXPECT_EQ(second.arv600, first.arv600);
        EXPECT_EQ(second.negative, first.negative);
        // The next case starts without a cache file.
        settleCacheWrites();
        // Removing the file before the writes have settled would let a waiting write bring it
        // back.
        QFile::remove(cachePath());
    }
}

TEST_F(JshisGroundServiceTest, TheCacheFileCarriesAnswersToTheNextService) {
    feed->script(kTokyoScope, {FakeCatalogFeed::resource(record(1.5, clock.nowMs()))});
    const GroundInfo data = fetch(35.0, 139.0);
    // A position outside the covered area is never asked about, yet its negative entry is stored
    // like the others.
    const GroundInfo outside = fetch(10.0, 100.0);
    // Waiting for the later key is enough, since the write that carries it is a snapshot that also
    // holds the earlier Tokyo entry.
    const json content = cacheHolding(JshisGroundService::keyFor(10.0, 100.0));
    EXPECT_EQ(content.at(kTokyoKey.toStdString()), json(data.toJson()));
    EXPECT_EQ(content.at(JshisGroundService::keyFor(10.0, 100.0).toStdString()),
              json(outside.toJson()));
    const QFile::Permissions folder =
        QFileInfo(QFileInfo(cachePath()).absolutePath()).permissions();
    EXPECT_TRUE(folder.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(folder & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions{})
        << "only the user may enter the folder";

    // Nothing is scripted on the new feed, so a value of 1.5 can come only from the file.
    service = makeService();
    EXPECT_EQ(fetch(35.0, 139.0).arv600, 1.5);
    EXPECT_TRUE(fetch(10.0, 100.0).negative);
    EXPECT_TRUE(feed->scopes().isEmpty());
}

TEST_F(JshisGroundServiceTest, ADamagedCacheFileCostsOnlyLookups) {
    const QString valid = QString::fromStdString(record(1.5, clock.nowMs()).dump());
    // In turn: an array where an object belongs, an object cut off before its closing brace, a bad
    // entry ahead of the good one, and a valid object padded with spaces to one byte over the
    // limit. The text is ASCII, so characters and bytes count the same.
    const QString cases[] = {
        QStringLiteral("[%1]").arg(valid),
        QStringLiteral("{\"15556_50000\": %1").arg(valid),
        QStringLiteral("{\"1_1\": {\"arv600\": \"x\"}, \"15556_50000\": %1}").arg(valid),
        // A whole entry, but in a file larger than a cache of ours grows.
        QStringLiteral("{\"15556_50000\": %1}")
            .arg(valid)
            .leftJustified(jshis_ground_cache_file::kMaxFileBytes + 1, u' '),
    };
    for (const QString& content : cases) {
        SCOPED_TRACE(content.left(200).toStdString());
        // The first row runs before any write has created the folder.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cachePath()).absolutePath()));
        QFile file(cachePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8());
        file.close();
        service = makeService();
        // The file says 1.5 and the feed 2.5, so the result shows which of the two was used.
        feed->script(kTokyoScope, {FakeCatalogFeed::resource(record(2.5, clock.nowMs()))});
        EXPECT_EQ(fetch(35.0, 139.0).arv600, 2.5);
        EXPECT_EQ(feed->scopes().size(), 1);
        // The lookup has queued a write of its own, which must not land on top of the next row's
        // damaged file.
        settleCacheWrites();
    }

    // Entries before a malformed one still count.
    settleCacheWrites();
    QFile file(cachePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The same two entries as in the third row above, in the opposite order: reading stops at the
    // bad entry, and the Tokyo entry has been taken by then.
    file.write(
        QStringLiteral("{\"15556_50000\": %1, \"1_1\": {\"arv600\": \"x\"}}").arg(valid).toUtf8());
    file.close();
    service = makeService();
    EXPECT_EQ(fetch(35.0, 139.0).arv600, 1.5);
    EXPECT_TRUE(feed->scopes().isEmpty());
}

TEST_F(JshisGroundServiceTest, LookupsFinishingTogetherLeaveOneCompleteFile) {
    // Equal pauses make both lookups finish on the same clock step, which brings their two writes
    // as close together as possible.
    feed->script(kTokyoScope, {FakeCatalogFeed::Pause{1'000},
                               FakeCatalogFeed::resource(record(1.5, clock.nowMs()))});
    feed->script(
        QStringLiteral("jshis.36.000000,140.000000"),
        {FakeCatalogFeed::Pause{1'000}, FakeCatalogFeed::resource(record(2.5, clock.nowMs()))});
    auto tokyo = service->fetch(35.0, 139.0);
    auto north = service->fetch(36.0, 140.0);
    clock.advance(1'000);
    ASSERT_TRUE(waitUntilReady(tokyo) && waitUntilReady(north));
    const QString northKey = JshisGroundService::keyFor(36.0, 140.0);
    // Each write is a whole snapshot and the newest lands last, so the file ends with both.
    cacheHolding(northKey);
    // An earlier snapshot may hold only one of the entries, so the check polls until both are
    // there.
    EXPECT_TRUE(testing::eventually([&] {
        const json content = readCache();
        return content.is_object() && content.size() == 2 &&
               content.contains(kTokyoKey.toStdString()) &&
               content.contains(northKey.toStdString());
    })) << readCache().dump();
}

// Puts a symbolic link where the cache file belongs. The write must put a regular file in its
// place and leave the link's target as it was.
TEST_F(JshisGroundServiceTest, ALinkAtTheFilesPathIsReplacedNotFollowed) {
    const QString target = dir.filePath(QStringLiteral("elsewhere.json"));
    QFile planted(target);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("keep");
    planted.close();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cachePath()).absolutePath()));
    ASSERT_TRUE(QFile::link(target, cachePath()));

    feed->script(kTokyoScope, {FakeCatalogFeed::resource(record(1.5, clock.nowMs()))});
    EXPECT_EQ(fetch(35.0, 139.0).arv600, 1.5);
    // While the link is still there, the read follows it and gets "keep", which is not JSON, so
    // the polling goes on until the real file has taken its place.
    cacheHolding(kTokyoKey);
    EXPECT_FALSE(QFileInfo(cachePath()).isSymLink());
    ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
    EXPECT_EQ(planted.readAll(), QByteArray("keep"));
}

}  // namespace
}  // namespace varnek
