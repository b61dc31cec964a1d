#include <gtest/gtest.h>

#include <QFile>

#include "support/eventually.h"
#include "tile_client_fixture.h"

namespace varnek {
namespace {

using tile_standin::TileAnswer;

const QByteArray kOldBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + "the copy on disk";
constexpr TileCoordinates kTile{6, 3, 3};

class TileClientTest : public testing::TileClientFixture {};

TEST_F(TileClientTest, FreshTileComesFromDiskWithoutARequest) {
    seed(kStreet, kTile,
         {.bytes = kOldBytes, .etag = {}, .expiresAt = clock.nowMs() + 1, .modified = {}});
    EXPECT_EQ(fetch(kStreet, kTile), kOldBytes);
    EXPECT_TRUE(street.requests().empty());
}

TEST_F(TileClientTest, SendsThePrintedHeadersAndStoresWhatComesBack) {
    street.setAnswer({.headers = {{"Cache-Control", "max-age=600"}},
                      .etag = "\"e1\"",
                      .lastModified = "Mon, 01 Jan 2024 00:00:00 GMT"});
    EXPECT_EQ(fetch(kStreet, kTile), served(kStreet, kTile));

    ASSERT_EQ(street.requests().size(), 1u);
    const tile_standin::ReceivedRequest& request = street.requests().front();
    EXPECT_EQ(request.header("User-Agent"), QByteArray("DovranRazaze/2"));
    EXPECT_EQ(request.header("Accept"), QByteArray("image/png,image/jpeg,image/webp"));
    // Nothing is cached yet, so there is no validator to send.
    EXPECT_FALSE(request.header("If-None-Match"));
    EXPECT_FALSE(request.header("If-Modified-Since"));
    // The virtual clock stands still during the fetch, so the expiry can be compared exactly: 600
    // seconds of max-age from now.
    EXPECT_EQ(cached(kStreet, kTile),
              (TileCacheEntry{.bytes = served(kStreet, kTile),
                              .etag = QStringLiteral("\"e1\""),
                              .expiresAt = clock.nowMs() + 600'000,
                              .modified = QStringLiteral("Mon, 01 Jan 2024 00:00:00 GMT")}));
}

TEST_F(TileClientTest, ExpiredTileIsRevalidatedAndA304KeepsItsValidators) {
    seed(kStreet, kTile,
         {.bytes = kOldBytes,
          .etag = QStringLiteral("\"old\""),
          .expiresAt = clock.nowMs() - kDayMs,
          .modified = QStringLiteral("Sun, 31 Dec 2023 00:00:00 GMT")});
    // This answer carries neither validators nor cache headers. The stored validators must
    // therefore survive, and the new expiry falls back to the street default of 7 days from now.
    street.setAnswer({.status = 304});

    EXPECT_EQ(fetch(kStreet, kTile), kOldBytes);
    ASSERT_EQ(street.requests().size(), 1u);
    EXPECT_EQ(street.requests().front().header("If-None-Match"), QByteArray("\"old\""));
    EXPECT_EQ(street.requests().front().header("If-Modified-Since"),
              QByteArray("Sun, 31 Dec 2023 00:00:00 GMT"));
    EXPECT_EQ(cached(kStreet, kTile),
              (TileCacheEntry{.bytes = kOldBytes,
                              .etag = QStringLiteral("\"old\""),
                              .expiresAt = clock.nowMs() + 7 * kDayMs,
                              .modified = QStringLiteral("Sun, 31 Dec 2023 00:00:00 GMT")}));
}

TEST_F(TileClientTest, PrivateAnswerIsReturnedButNotKept) {
    seed(kStreet, kTile,
         {.bytes = kOldBytes, .etag = {}, .expiresAt = clock.nowMs() - 1, .modified = {}});
    street.setAnswer({.headers = {{"Cache-Control", "max-age=3600, PRIVATE"}}});
    EXPECT_EQ(fetch(kStreet, kTile), served(kStreet, kTile));
    // The expired copy goes as well; it is not left behind for later use.
    EXPECT_FALSE(QFile::exists(pathOf(kStreet, kTile)));
}

TEST_F(TileClientTest, ExpiryOfStoredTilesFollowsTheAnswer) {
    struct Case {
        const char* name;
        QString source;
        QList<QPair<QByteArray, QByteArray>> headers;
        qint64 lifetimeMs;
    };
    // An age beyond max-age gives a lifetime of 0. Such a tile is still stored, already due for
    // revalidation.
    const Case cases[] = {
        {"max-age 600, age 700", kStreet, {{"Cache-Control", "max-age=600"}, {"Age", "700"}}, 0},
        {"max-age beyond 30 days", kStreet, {{"Cache-Control", "max-age=100000000"}}, 30 * kDayMs},
        {"no headers, street", kStreet, {}, 7 * kDayMs},
        {"no headers, weather", kNowcast, {}, kDayMs},
    };
    int column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new column for each case gives it its own URL and cache file, so no case finds an
        // earlier one's tile.
        const TileCoordinates tile{column++, 1, 3};
        (c.source == kStreet ? street : weather).setAnswer({.headers = c.headers});
        ASSERT_TRUE(fetch(c.source, tile));
        ASSERT_TRUE(cached(c.source, tile));
        EXPECT_EQ(cached(c.source, tile)->expiresAt, clock.nowMs() + c.lifetimeMs);
    }
}

TEST_F(TileClientTest, OversizeBodyFallsBackToTheStaleStreetCopyOnly) {
    // With a declared length the excess shows in the headers; with a chunked body it shows only
    // while reading. Both have to end the same way.
    for (const bool declared : {true, false}) {
        SCOPED_TRACE(declared ? "with Content-Length" : "chunked");
        const TileCoordinates tile{declared ? 1 : 2, 2, 3};
        const TileAnswer oversize{.body = TileAnswer::Body::Oversize, .declareLength = declared};
        street.setAnswer(oversize);
        weather.setAnswer(oversize);
        // 29 days past expiry, just within the 30 days for which a street copy may stand in.
        const TileCacheEntry expired{.bytes = kOldBytes,
                                     .etag = {},
                                     .expiresAt = clock.nowMs() - 29 * kDayMs,
                                     .modified = {}};
        seed(kStreet, tile, expired);
        seed(kNowcast, tile, expired);

        EXPECT_EQ(fetch(kStreet, tile), kOldBytes);
        // A weather tile is never answered with an expired copy, although the same one was planted
        // for it.
        EXPECT_EQ(fetch(kNowcast, tile), std::nullopt);
        EXPECT_EQ(cached(kStreet, tile), expired);
    }
    // At the cap exactly, the body is taken.
    street.setAnswer(
        {.body = TileAnswer::Body::Oversize, .oversizeBytes = 393'216, .declareLength = false});
    // 393216 bytes is also the largest body a cache file may hold.
    EXPECT_EQ(fetch(kStreet, {3, 2, 3})->size(), 393'216);
}

TEST_F(TileClientTest, ErrorPageLeavesTheCacheFileAsItWas) {
    const TileCacheEntry expired{.bytes = kOldBytes,
                                 .etag = QStringLiteral("\"x\""),
                                 .expiresAt = clock.nowMs() - kDayMs,
                                 .modified = {}};
    seed(kStreet, kTile, expired);
    seed(kNowcast, kTile, expired);
    // HTML takes the place of an image on one host and comes with an error status on the other.
    // Neither may overwrite or delete the stored file, validators included.
    street.setAnswer({.body = TileAnswer::Body::Html});
    weather.setAnswer({.status = 503, .body = TileAnswer::Body::Html});

    EXPECT_EQ(fetch(kStreet, kTile), kOldBytes);
    EXPECT_EQ(fetch(kNowcast, kTile), std::nullopt);
    EXPECT_EQ(cached(kStreet, kTile), expired);
    EXPECT_EQ(cached(kNowcast, kTile), expired);
}

TEST_F(TileClientTest, OfflineStreetCopiesServeUpTo30DaysPastExpiry) {
    street.stop();
    // The three copies lie on the two sides of both limits: not yet expired, 29 days past expiry
    // and 31 days past it.
    const TileCoordinates fresh{1, 1, 3}, recent{2, 1, 3}, old{3, 1, 3};
    seed(kStreet, fresh,
         {.bytes = kOldBytes, .etag = {}, .expiresAt = clock.nowMs() + 1, .modified = {}});
    seed(
        kStreet, recent,
        {.bytes = kOldBytes, .etag = {}, .expiresAt = clock.nowMs() - 29 * kDayMs, .modified = {}});
    seed(
        kStreet, old,
        {.bytes = kOldBytes, .etag = {}, .expiresAt = clock.nowMs() - 31 * kDayMs, .modified = {}});

    EXPECT_EQ(fetch(kStreet, fresh), kOldBytes);
    EXPECT_EQ(fetch(kStreet, recent), kOldBytes);
    EXPECT_EQ(fetch(kStreet, old), std::nullopt);

    // Back online, the old copy is replaced.
    ASSERT_TRUE(street.restart());
    EXPECT_EQ(fetch(kStreet, old), served(kStreet, old));
}

TEST_F(TileClientTest, UnreadableCacheFileIsAMissReplacedByTheNextFetch) {
    // The text around the etag takes 38 bytes, and with 4059 filler bytes the header is 4097, one
    // over the limit. Both broken files carry an expiry far in the future, so if either were
    // accepted it would be served from disk with no request.
    const QByteArray longHeader =
        QByteArray(R"({"expiresAt":99999999999999,"etag":")") + QByteArray(4059, 'e') + "\"}";
    ASSERT_EQ(longHeader.size(), 4097);
    // The second file has no line feed after its header. The first one found is inside the PNG
    // signature, so the supposed header ends in image bytes and is not JSON.
    const QByteArray broken[] = {longHeader + '\n' + kOldBytes,
                                 QByteArray(R"({"expiresAt":99999999999999})") + kOldBytes};
    int column = 0;
    for (const QByteArray& content : broken) {
        const TileCoordinates tile{column++, 0, 3};
        // Written by hand, because the normal write would produce a readable file.
        QFile file(pathOf(kStreet, tile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        EXPECT_EQ(fetch(kStreet, tile), served(kStreet, tile));
        EXPECT_EQ(cached(kStreet, tile)->bytes, served(kStreet, tile));
    }
    EXPECT_EQ(street.requests().size(), 2u);
}

TEST_F(TileClientTest, CallersOfOneUrlShareOneRequest) {
    // Held so that the first request is still under way when the second caller asks.
    street.setAnswer({.hold = true});
    QCoro::Task<std::optional<QByteArray>> first = client->image(kStreet, kTile);
    // The same tile on the next world copy has the same URL.
    QCoro::Task<std::optional<QByteArray>> second =
        client->image(kStreet, {kTile.x + 8, kTile.y, kTile.z});
    ASSERT_TRUE(testing::eventuallyEquals([&] { return street.heldRequests(); }, 1));
    street.release();
    ASSERT_TRUE(testing::waitUntilReady(first));
    ASSERT_TRUE(testing::waitUntilReady(second));
    EXPECT_EQ(testing::resultOf(first), served(kStreet, kTile));
    EXPECT_EQ(testing::resultOf(second), served(kStreet, kTile));
    EXPECT_EQ(street.requests().size(), 1u);
}

TEST_F(TileClientTest, AtMostEightFetchesRunAndTheRestWaitTheirTurn) {
    street.setAnswer({.hold = true});
    weather.setAnswer({.hold = true});
    std::vector<QCoro::Task<std::optional<QByteArray>>> tasks;
    // The hosts alternate, so the first eight jobs are four for each. That stays below the limit
    // of six connections per host, and only the limit on jobs is at work.
    for (int i = 0; i < 10; ++i) {
        tasks.push_back(client->image(kStreet, {i, 4, 4}));
        tasks.push_back(client->image(kNowcast, {i, 4, 4}));
    }
    ASSERT_TRUE(testing::eventuallyEquals(
        [&] { return street.concurrentRequests() + weather.concurrentRequests(); }, 8));
    // Eight of the twenty run, which leaves twelve queued.
    EXPECT_EQ(street.requests().size() + weather.requests().size(), 8u);
    EXPECT_EQ(client->activeJobs(), 8);
    EXPECT_EQ(client->queuedJobs(), 12);

    // Each finished fetch lets exactly one more start.
    weather.release();
    // The four weather fetches end and four queued ones take their places, making 12 requests so
    // far. Taken in order, those are two per host, which brings street to six, just what one host
    // allows.
    ASSERT_TRUE(testing::eventuallyEquals(
        [&] { return weather.requests().size() + street.requests().size(); }, 12u));
    ASSERT_TRUE(testing::eventuallyEquals(
        [&] { return street.concurrentRequests() + weather.concurrentRequests(); }, 8));
    EXPECT_EQ(client->queuedJobs(), 8);

    // Set before the release, so that the fetches still queued are answered at once and not held
    // in their turn.
    street.setAnswer({});
    weather.setAnswer({});
    street.release();
    weather.release();
    for (auto& task : tasks) {
        ASSERT_TRUE(testing::waitUntilReady(task));
        EXPECT_TRUE(testing::resultOf(task));
    }
    EXPECT_EQ(street.requests().size() + weather.requests().size(), 20u);
    EXPECT_EQ(client->activeJobs(), 0);
}

TEST_F(TileClientTest, OneHostGetsAtMostSixConnections) {
    street.setAnswer({.hold = true});
    std::vector<QCoro::Task<std::optional<QByteArray>>> tasks;
    for (int i = 0; i < 8; ++i) {
        tasks.push_back(client->image(kStreet, {i, 5, 4}));
    }
    ASSERT_TRUE(testing::eventuallyEquals([&] { return street.heldRequests(); }, 6));
    // Eight jobs are running, but only six have reached the server; the other two occupy job slots
    // while they wait for a connection.
    EXPECT_EQ(client->activeJobs(), 8);
    street.setAnswer({});
    street.release();
    for (auto& task : tasks) {
        ASSERT_TRUE(testing::waitUntilReady(task));
    }
    // The peak covers the whole run, including the time after the release when the last two went
    // out.
    EXPECT_EQ(street.peakConcurrentRequests(), 6);
}

TEST_F(TileClientTest, ExchangeIsAbandonedAfterNineSeconds) {
    seed(kStreet, kTile,
         {.bytes = kOldBytes, .etag = {}, .expiresAt = clock.nowMs() - 1, .modified = {}});
    street.setAnswer({.hold = true});
    QCoro::Task<std::optional<QByteArray>> task = client->image(kStreet, kTile);
    // The exchange must be under way before the clock moves, as its nine seconds are counted on
    // the virtual clock.
    ASSERT_TRUE(testing::eventuallyEquals([&] { return street.heldRequests(); }, 1));
    clock.advance(8'999);
    // Nothing fired at six seconds either, so the connection timeout no longer applies once the
    // connection is up.
    EXPECT_EQ(clock.msToNextTimer(), 1);
    clock.advance(1);
    ASSERT_TRUE(testing::waitUntilReady(task));
    // The copy expired only a millisecond before the start, so it stands in for the abandoned
    // answer.
    EXPECT_EQ(testing::resultOf(task), kOldBytes);
}

TEST_F(TileClientTest, ConnectionNotUpWithinSixSecondsIsAbandoned) {
    // Takes the connection but never answers the TLS handshake.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The client is built again because it was given the hosts when it was constructed.
    hosts.street = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    makeClient();
    QCoro::Task<std::optional<QByteArray>> task = client->image(kStreet, kTile);
    // The client hears that its socket started connecting on a queued signal,
    // which may come after the server has taken the connection.
    ASSERT_TRUE(testing::eventually(
        [&] { return silent.hasPendingConnections() && clock.msToArmedTimers().size() == 2; }));
    clock.advance(5'999);
    // The connection timer is next; the exchange timer has three seconds left.
    EXPECT_EQ(clock.msToArmedTimers(), (std::vector<qint64>{1, 3'001}));
    clock.advance(1);
    ASSERT_TRUE(testing::waitUntilReady(task));
    // No copy was planted for this tile, so there is nothing to fall back on.
    EXPECT_EQ(testing::resultOf(task), std::nullopt);
}

TEST_F(TileClientTest, DisposeAnswersNothingAndEndsWhatIsUnderWay) {
    street.setAnswer({.hold = true});
    std::vector<QCoro::Task<std::optional<QByteArray>>> tasks;
    // Ten fetches cover the stages a job can be in: six held at the server, two running but
    // waiting for a connection, and two still queued. Disposal has to finish them all.
    for (int i = 0; i < 10; ++i) {
        tasks.push_back(client->image(kStreet, {i, 6, 4}));
    }
    ASSERT_TRUE(testing::eventuallyEquals([&] { return street.heldRequests(); }, 6));
    client->dispose();
    for (auto& task : tasks) {
        ASSERT_TRUE(testing::waitUntilReady(task));
        EXPECT_EQ(testing::resultOf(task), std::nullopt);
    }
    QCoro::Task<std::optional<QByteArray>> late = client->image(kStreet, kTile);
    // Ready straight away, without waiting for events, since no work is started after disposal.
    EXPECT_TRUE(late.isReady());
    EXPECT_EQ(testing::resultOf(late), std::nullopt);
    EXPECT_EQ(client->activeJobs(), 0);
}

TEST_F(TileClientTest, PruningRunsOnTheFirstAnd65thWrite) {
    constexpr qint64 kMiB = 1024 * 1024;
    // Adds 130 MiB under the given prefix, enough to exceed the budget of 128 MiB without any
    // tile.
    const auto fill = [&](const QString& prefix) {
        for (int i = 0; i < 130; ++i) {
            QFile file(QDir(cacheDir.path()).filePath(prefix + QString::number(i)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(kMiB));
            // The toolkit sets the time of open files only.
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1).addSecs(i),
                                         QFileDevice::FileModificationTime));
        }
    };
    const auto folderBytes = [&] {
        qint64 total = 0;
        for (const QFileInfo& info : QDir(cacheDir.path()).entryInfoList(QDir::Files)) {
            // Temporary files are left out here because the budget does not count them.
            total += info.fileName().endsWith(QStringLiteral(".incoming")) ? 0 : info.size();
        }
        return total;
    };
    // Every fetch after a write queues behind that write and any pruning it started.
    const auto settled = [&] {
        // Planted directly and still fresh, so this fetch makes no request and does not add to the
        // client's count of writes.
        seed(kStreet, {0, 0, 2},
             {.bytes = kOldBytes, .etag = {}, .expiresAt = clock.nowMs() + 1, .modified = {}});
        EXPECT_TRUE(fetch(kStreet, {0, 0, 2}));
    };
    fill(QStringLiteral("a"));
    QFile stray(QDir(cacheDir.path()).filePath(QStringLiteral("left.incoming")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    ASSERT_TRUE(stray.resize(10 * kMiB));
    stray.close();

    ASSERT_TRUE(fetch(kStreet, {0, 0, 7}));  // write 1
    settled();
    EXPECT_LE(folderBytes(), 128 * kMiB);
    // Pruning stops as soon as the budget holds. Removing one more file of 1 MiB would have gone
    // below this.
    EXPECT_GT(folderBytes(), 127 * kMiB);
    EXPECT_TRUE(stray.exists());

    fill(QStringLiteral("b"));
    // Zoom 7 has 128 columns, so columns 0 to 64 are all different tiles and each fetch is one
    // write.
    for (int i = 1; i < 64; ++i) {  // writes 2..64
        ASSERT_TRUE(fetch(kStreet, {i, 0, 7}));
    }
    settled();
    // Still over the budget after write 64, so none of the writes since the first has pruned.
    EXPECT_GT(folderBytes(), 128 * kMiB);
    ASSERT_TRUE(fetch(kStreet, {64, 0, 7}));  // write 65
    settled();
    EXPECT_LE(folderBytes(), 128 * kMiB);
    EXPECT_TRUE(stray.exists());
}

}  // namespace
}  // namespace varnek
