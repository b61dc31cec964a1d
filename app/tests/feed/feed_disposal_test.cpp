#include <gtest/gtest.h>

#include "feed_client_harness.h"
#include "peers/peer_test_support.h"
#include "services/feed/catalog_sources.h"
#include "services/peers/shared_peer_cache.h"
#include "support/await_gate.h"
#include "support/eventually.h"
#include "support/fakes/busy_worker_pool.h"

// A feed client disposed and destroyed while one of its coroutines waits, at each point where
// they wait, with the consumer of its stream still holding the stream, as the home screen or a
// page does when it goes. Once the event loop has nothing left to do, nothing has run in the
// freed client (the sanitizers stop the program at the first touch), no item came after the
// disposal, and the stream has ended.
namespace varnek::testing {
namespace {

using Json = nlohmann::json;

const Json kProduct = {{"features", Json::array({{{"id", "us7000abcd"}}})}};
const nlohmann::ordered_json kInput = {{"eventId", "us7000abcd"}};

Json script() {
    return {{"streams",
             {{"catalog",
               {{"sessionMs", 120'000},
                {"steps", Json::array({{{"at", 0},
                                        {"type", "list"},
                                        {"kind", "alerts"},
                                        {"source", "wolfxEew"},
                                        {"events", Json::array()}}})}}},
              // Opens, then stays silent far past any test.
              {"cenc.latest",
               {{"sessionMs", 300'000},
                {"heartbeatMs", 300'000},
                {"steps", Json::array({{{"at", 300'000}, {"type", "resource"}, {"data", 1}}})}}}}}};
}

// What a consumer that outlives the client saw of its stream.
template <typename Item>
struct Consumption {
    std::vector<Item> items;
    int itemsAfterDisposal = 0;
    bool clientGone = false;
    bool ended = false;
};

template <typename Item>
QCoro::Task<void> consume(QCoro::AsyncGenerator<Item> stream,
                          std::shared_ptr<Consumption<Item>> into) {
    try {
        for (auto item = co_await stream.begin(); item != stream.end(); co_await ++item) {
            into->itemsAfterDisposal += into->clientGone ? 1 : 0;
            into->items.push_back(*item);
        }
    } catch (const std::exception&) {
        // Failing is one way for a stream to end after its client went.
    }
    into->ended = true;
}

// Plain coroutines, not lambdas: a lambda's captures live in the lambda, which goes with the
// client while the coroutine still waits.
QCoro::Task<std::shared_ptr<const Ed25519KeyPair>> gatedKey(
    std::shared_ptr<AwaitGate> gate, std::shared_ptr<const Ed25519KeyPair> key) {
    co_await gate->pass();
    co_return key;
}

QCoro::Task<QStringList> gatedAddresses(std::shared_ptr<AwaitGate> gate) {
    co_await gate->pass();
    co_return QStringList{QStringLiteral("127.0.0.1")};
}

class FeedDisposalTest : public ::testing::Test {
protected:
    FeedDisposalTest() { client = makeClient(); }

    std::unique_ptr<CatalogFeedClient> makeClient() {
        return std::make_unique<CatalogFeedClient>(
            *h.api, h.clock, h.endpoints,
            [gate = keyGate, key = h.key] { return gatedKey(gate, key); },
            [this] { return h.token; }, &peers);
    }

    template <typename Item>
    std::shared_ptr<Consumption<Item>> consumed(QCoro::AsyncGenerator<Item> stream) {
        auto consumption = std::make_shared<Consumption<Item>>();
        consume(std::move(stream), consumption);
        return consumption;
    }

    // Destroys the client, lets every timer of the virtual clock fall due, and runs the loop
    // until it has nothing left to do.
    template <typename Item>
    void destroyAndSettle(Consumption<Item>& consumption) {
        consumption.clientGone = true;
        client.reset();
        h.advance(60'000);
        EXPECT_TRUE(runUntilIdle());
        EXPECT_EQ(consumption.itemsAfterDisposal, 0);
        EXPECT_TRUE(eventually([&] { return consumption.ended; }))
            << "the stream of a destroyed client never ended";
    }

    bool armedFaultTaken() { return h.standin.state().at("armedFaults").empty(); }
    bool streamOpen(const char* scope) {
        const Json state = h.standin.state();
        for (const Json& stream : state.at("streams")) {
            if (stream.at("scope") == scope && stream.at("closedBy").is_null()) {
                return true;
            }
        }
        return false;
    }

    FeedClientHarness h{script()};
    std::shared_ptr<AwaitGate> keyGate = std::make_shared<AwaitGate>();
    std::shared_ptr<AwaitGate> addressGate = std::make_shared<AwaitGate>();
    SharedPeerCache peers{h.clock,
                          PeerNetwork{[gate = addressGate] { return gatedAddresses(gate); },
                                      loopbackNetwork(nullptr).subnet},
                          std::make_shared<DeclinedPeerTransfers>()};
    std::unique_ptr<CatalogFeedClient> client;
};

TEST_F(FeedDisposalTest, WhileThePeerCacheIsLookedUp) {
    addressGate->holdArrival(1);
    h.standin.setPeers({{"shake.search", {{"data", kProduct}, {"answers", {"product"}}}}});
    const auto stream =
        consumed(client->resourcesWithInput(QStringLiteral("shake.search"), kInput));
    ASSERT_TRUE(eventually([&] { return addressGate->holding(); }));
    stream->clientGone = true;
    client.reset();
    addressGate->open();
    destroyAndSettle(*stream);
}

TEST_F(FeedDisposalTest, WhileThePeerCopyIsResolved) {
    // The second key asked for is the one that signs the request for the copy; the first one
    // proved the installation in the handshake.
    keyGate->holdArrival(2);
    h.standin.setPeers(
        {{"shake.search", {{"data", kProduct}, {"answers", {{{"source", "inline"}}}}}}});
    const auto stream =
        consumed(client->resourcesWithInput(QStringLiteral("shake.search"), kInput));
    ASSERT_TRUE(eventually([&] { return keyGate->holding(); }));
    {
        // The copy's expansion waits for a worker: the resolution is certainly under way when
        // the client goes.
        BusyWorkerPool busy;
        keyGate->open();
        runPostedResumes();
        stream->clientGone = true;
        client.reset();
    }
    destroyAndSettle(*stream);
}

TEST_F(FeedDisposalTest, WhileTheHandshakeWaitsForTheInstallationKey) {
    keyGate->holdArrival(1);
    const auto stream = consumed(client->resources(QStringLiteral("cenc.latest")));
    ASSERT_TRUE(eventually([&] { return keyGate->holding(); }));
    stream->clientGone = true;
    client.reset();
    keyGate->open();
    destroyAndSettle(*stream);
}

TEST_F(FeedDisposalTest, WhileTheChallengeOrTheStreamIsAnswered) {
    for (const char* on : {"challenge", "stream"}) {
        SCOPED_TRACE(on);
        if (!client) {
            client = makeClient();
        }
        h.standin.arm({{"on", on}, {"delayMs", 600'000}});
        const auto stream = consumed(client->resources(QStringLiteral("cenc.latest")));
        ASSERT_TRUE(eventually([&] { return armedFaultTaken(); }));
        destroyAndSettle(*stream);
    }
}

TEST_F(FeedDisposalTest, WhileAResourceIsRead) {
    const auto stream = consumed(client->resources(QStringLiteral("cenc.latest")));
    ASSERT_TRUE(eventually([&] { return streamOpen("cenc.latest"); }));
    destroyAndSettle(*stream);
    EXPECT_TRUE(stream->items.empty());
}

TEST_F(FeedDisposalTest, WhileTheCatalogueStreamWaitsForItsNextList) {
    const auto updates = consumed(client->updates());
    ASSERT_TRUE(eventually([&] { return updates->items.size() == 1; }));
    destroyAndSettle(*updates);
}

TEST_F(FeedDisposalTest, WhileTheCatalogueWaitsToTryAgain) {
    h.standin.setDown(true);
    const auto updates = consumed(client->updates());
    const size_t statuses = size_t(builtInSourceLabels().size());
    ASSERT_TRUE(eventually(
        [&] { return updates->items.size() == statuses && h.clock.msToNextTimer() == 2'000; }));
    destroyAndSettle(*updates);
}

}  // namespace
}  // namespace varnek::testing
