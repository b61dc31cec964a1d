#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>
#include <string>
#include <vector>

#include "async/worker_pool.h"
#include "catalog_lists.h"
#include "crypto/secret_bytes.h"
#include "support/eventually.h"
#include "support/fakes/busy_worker_pool.h"

// Catalogue lists are checked on workers while the stream reads on: what may pass them and
// what keeps its place.
namespace varnek {
namespace {

using testing::BlockFeed;
using testing::BusyWorkerPool;
using testing::CatalogServer;
using testing::Claims;
using testing::describe;
using testing::Drained;
using testing::drainInto;
using testing::eventually;
using testing::FeedWorld;

std::vector<std::string> described(const Drained<CatalogUpdate>& drained) {
    std::vector<std::string> lines;
    for (const CatalogUpdate& update : drained.items) {
        lines.push_back(describe(update));
    }
    return lines;
}

// A catalogue stream read to its end by a task of its own, so a test can look at what came
// while workers are held.
struct RunningStream {
    RunningStream(FeedWorld& world, const QList<QByteArray>& records)
        : stream(world.wire.decode(testing::blocksOf({world.session(records)}), world.challenge,
                                   world.client, world.keyAgreement())),
          task(drainInto(stream, drained)) {}

    QCoro::AsyncGenerator<CatalogUpdate> stream;
    Drained<CatalogUpdate> drained;
    QCoro::Task<void> task;
};

TEST(CatalogListOrder, AnEarlyWarningPassesCatalogueListsStillBeingChecked) {
    FeedWorld world;
    const CatalogServer server{world};
    BusyWorkerPool pool;
    RunningStream running(world, {server.listRecord(server.list("usgs", false), false),
                                  server.listRecord(server.list("emsc", false), false),
                                  server.listRecord(server.list("wolfxEew", true), true)});
    ASSERT_TRUE(eventually([&] { return !running.drained.items.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(described(running.drained),
              std::vector<std::string>{"wolfxEew list JMA alert events=1"});
    EXPECT_FALSE(running.task.isReady());

    pool.release();
    ASSERT_TRUE(eventually([&] { return running.task.isReady(); }));
    EXPECT_EQ(describe(running.drained),
              "wolfxEew list JMA alert events=1 | usgs list USGS catalog events=1 | "
              "emsc list EMSC catalog events=1 | none");
}

TEST(CatalogListOrder, EachSourceKeepsItsOrderBehindListsBeingChecked) {
    FeedWorld world;
    const CatalogServer server{world};
    const QByteArray status = QByteArray::fromStdString(
        Claims{{"type", "status"}, {"source", "usgs"}, {"status", "unavailable"}}.dump());
    const auto directory = [&server](Claims entries) {
        return server.directoryRecord(server.directory(std::move(entries)));
    };
    // Taken first, the later list of a source would drop the earlier one as older. The status
    // waits for the lists before it, and no warning is read past it meanwhile; the directory
    // that drops a source waits for that source's list.
    const QList<QByteArray> records{
        directory(Claims::array({CatalogServer::entry("myQuakes", "My quakes", "catalog")})),
        server.listRecord(server.list("usgs", false, 1), false),
        server.listRecord(server.list("usgs", false, 2), false),
        server.listRecord(server.list("wolfxEew", true, 1), true),
        status,
        server.listRecord(server.list("wolfxEew", true, 2), true),
        server.listRecord(server.list("myQuakes", false), false),
        directory(Claims::array()),
    };
    BusyWorkerPool pool;
    RunningStream running(world, records);
    ASSERT_TRUE(eventually([&] { return !running.drained.items.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(described(running.drained),
              std::vector<std::string>{"wolfxEew list JMA alert events=1"});

    pool.release();
    ASSERT_TRUE(eventually([&] { return running.task.isReady(); }));
    EXPECT_EQ(describe(running.drained),
              "wolfxEew list JMA alert events=1 | usgs list USGS catalog events=1 | "
              "usgs list USGS catalog events=1 | usgs unavailable - ? | "
              "wolfxEew list JMA alert events=1 | myQuakes list My quakes catalog events=1 | "
              "myQuakes disabled My quakes catalog | none");
}

TEST(CatalogListOrder, ADroppedStreamAndWireLeaveTheirChecksBehind) {
    BusyWorkerPool pool;
    BlockFeed feed;
    {
        auto world = std::make_unique<FeedWorld>();
        const CatalogServer server{*world};
        const int buffers = SecretBytes::liveBuffers();
        std::vector<std::string> seen;
        {
            auto stream = world->wire.decode(feed.stream(), world->challenge, world->client,
                                             world->keyAgreement());
            // Takes the warning that passed the list, then lets the stream go.
            auto reading = [&]() -> QCoro::Task<void> {
                auto first = stream.begin();
                auto update = co_await first;
                seen.push_back(describe(*update));
            };
            QCoro::Task<void> task = reading();
            feed.push(world->session({server.listRecord(server.list("usgs", false), false),
                                      server.listRecord(server.list("wolfxEew", true), true)}));
            ASSERT_TRUE(eventually([&] { return task.isReady(); }));
        }
        EXPECT_EQ(seen, std::vector<std::string>{"wolfxEew list JMA alert events=1"});
        EXPECT_TRUE(feed.cancelled());
        EXPECT_EQ(SecretBytes::liveBuffers(), buffers);
    }
    // The check runs after the wire has gone, and its outcome finds no one to take it.
    pool.release();
    worker::pool().waitForDone();
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace varnek
