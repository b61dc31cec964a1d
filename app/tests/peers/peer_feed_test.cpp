#include <gtest/gtest.h>

#include <QTest>

#include "clock/clock.h"
#include "peers/peer_test_support.h"
#include "services/feed/catalog_feed.h"
#include "services/feed/first_resource.h"
#include "services/peers/rtc/rtc_peer_transfers.h"
#include "services/peers/shared_peer_cache.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "support/task_failure.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

const Json kProduct = {{"features", Json::array({{{"id", "us7000abcd"}, {"mag", 6.1}}})}};
const nlohmann::ordered_json kInput = {{"eventId", "us7000abcd"}};
// Two installations of one account on one loopback "LAN", each with its own
// process-wide cache, against the stand-in. The feeds and the caches run on a clock whose
// wall goes with the stand-in's and whose timers never fall due: no request or LAN step runs
// out of time however slowly the machine goes.
class PeerFeedTest : public ::testing::Test {
protected:
    PeerFeedTest() {
        for (testing::VirtualClock* running : {&clock, &transfersClock}) {
            running->setWallMs(Clock::system().nowMs());
            running->letWallRunWithSystem();
        }
    }
    void SetUp() override {
        standin = std::make_unique<testing::StandinServer>();
        first = std::make_unique<testing::StandinFeedSession>(*standin, clock);
        second = std::make_unique<testing::StandinFeedSession>(*standin, clock);
        firstFeed = first->catalogFeed(&firstPeers);
        secondFeed = second->catalogFeed(&secondPeers);
    }
    void TearDown() override {
        firstFeed.reset();
        secondFeed.reset();
    }

    void script(Json answers) {
        standin->setPeers(
            {{"shake.search", {{"data", kProduct}, {"answers", std::move(answers)}}}});
    }
    QCoro::Task<FeedResource> ask(CatalogFeed& feed, bool refresh = false) {
        return firstResource(
            feed.resourcesWithInput(QStringLiteral("shake.search"), kInput, refresh));
    }
    FeedResource answer(CatalogFeed& feed, bool refresh = false) {
        auto task = ask(feed, refresh);
        EXPECT_TRUE(passingHolderPauses([&] { return task.isReady(); }))
            << "the stand-in's peer sharing: " << standin->peers().dump();
        return testing::resultOf(task);
    }
    // Runs the loop until done() holds, passing the transfers' short pauses on their clock.
    ::testing::AssertionResult passingHolderPauses(const std::function<bool()>& done) {
        return testing::passingHolderPauses(transfersClock, done);
    }
    // The announcement of each request of the scope, "" for none.
    std::vector<std::string> announcements() {
        std::vector<std::string> peers;
        const Json seen = standin->peers();
        for (const Json& request : seen.at("requests")) {
            peers.push_back(request.at("peer").is_null() ? ""
                                                         : request.at("peer").get<std::string>());
        }
        return peers;
    }
    std::shared_ptr<PeerCache> cacheOf(SharedPeerCache& peers) {
        auto task = peers.shared(QByteArray());
        EXPECT_TRUE(testing::waitUntilReady(task));
        return testing::resultOf(task);
    }
    // Until the stand-in holds the control stream of `holder`, on which it sends offers.
    bool listening(const PeerCache& holder) {
        return QTest::qWaitFor(
            [&] {
                const Json listening = standin->peers().at("listening");
                return std::find(listening.begin(), listening.end(),
                                 holder.peerId().toStdString()) != listening.end();
            },
            testing::kEventuallyMs);
    }

    testing::VirtualClock clock;
    // The WebRTC transfers' own: the test passes their pauses, never their limits.
    testing::VirtualClock transfersClock;
    SharedPeerCache firstPeers{clock,
                               testing::loopbackNetwork(std::make_shared<QStringList>(
                                   QStringList{QStringLiteral("127.0.0.1")})),
                               std::make_shared<DeclinedPeerTransfers>()};
    SharedPeerCache secondPeers{clock,
                                testing::loopbackNetwork(std::make_shared<QStringList>(
                                    QStringList{QStringLiteral("127.0.0.2")})),
                                std::make_shared<DeclinedPeerTransfers>()};
    std::unique_ptr<testing::StandinServer> standin;
    std::unique_ptr<testing::StandinFeedSession> first;
    std::unique_ptr<testing::StandinFeedSession> second;
    std::unique_ptr<CatalogFeed> firstFeed;
    std::unique_ptr<CatalogFeed> secondFeed;
};

TEST_F(PeerFeedTest, OrdinaryAnswersPassUnchangedAndRefreshesNeverAnnounce) {
    script(Json::array({"product"}));
    EXPECT_EQ(answer(*firstFeed).data, kProduct);
    const std::shared_ptr<PeerCache> cache = cacheOf(firstPeers);
    EXPECT_EQ(announcements(), std::vector<std::string>{cache->announcement(false).toStdString()});
    EXPECT_EQ(answer(*firstFeed, true).data, kProduct);
    EXPECT_EQ(announcements().back(), "");
    EXPECT_EQ(cache->entryCount(), 0);
}

TEST_F(PeerFeedTest, AnInlineDescriptorStandsForTheProduct) {
    script(Json::array({Json{{"source", "inline"}}}));
    const FeedResource resource = answer(*firstFeed);
    EXPECT_EQ(resource.data, kProduct);
    EXPECT_GT(resource.expiresAt, 0);
    EXPECT_EQ(cacheOf(firstPeers)->entryCount(), 1);
    EXPECT_EQ(announcements().size(), 1U);
}

TEST_F(PeerFeedTest, AFailedResolutionAsksAgainSeedingOnlyWhenAHolderWasNamed) {
    const struct {
        const char* what;
        Json firstAnswer;
        const char* secondAnnouncement;  // role word, "" for none
    } cases[] = {
        {"another scope", Json{{"source", "inline"}, {"override", {{"scope", "shake.other"}}}}, ""},
        {"one byte more", Json{{"source", "inline"}, {"cipherDelta", 1}}, ""},
        {"one byte less", Json{{"source", "inline"}, {"cipherDelta", -1}}, ""},
        {"bytes 16", Json{{"source", "inline"}, {"override", {{"bytes", 16}}}}, ""},
        {"local", Json{{"source", "keys"}, {"local", true}}, "seed"},
        {"not local", Json{{"source", "keys"}, {"local", false}}, ""},
        {"an endpoint",
         Json{{"source", "keys"},
              {"override", {{"endpoint", {{"host", "127.0.0.9"}, {"port", 5000}}}}}},
         "seed"},
        {"an offer",
         Json{{"source", "keys"}, {"override", {{"offer", {{"id", "x"}, {"until", 0}}}}}}, "seed"},
    };
    for (const auto& [what, firstAnswer, secondAnnouncement] : cases) {
        script(Json::array({firstAnswer, "product"}));
        EXPECT_EQ(answer(*firstFeed).data, kProduct) << what;
        const std::shared_ptr<PeerCache> cache = cacheOf(firstPeers);
        const std::string expected =
            *secondAnnouncement ? cache->announcement(true).toStdString() : std::string();
        const std::vector<std::string> seen = announcements();
        ASSERT_GE(seen.size(), 2U);
        EXPECT_EQ(std::vector<std::string>(seen.end() - 2, seen.end()),
                  (std::vector<std::string>{cache->announcement(false).toStdString(), expected}))
            << what;
        EXPECT_EQ(cache->entryCount(), 0) << what;
    }
}

TEST_F(PeerFeedTest, ANeighbourServesOverTheLanAndAnOfferFallsBackToIt) {
    // The second installation resolves first and so holds the payload; its control stream opens.
    script(Json::array({Json{{"source", "inline"}}, Json{{"source", "offer"}},
                        Json{{"source", "endpoint"}, {"withOffer", true}}}));
    EXPECT_EQ(answer(*secondFeed).data, kProduct);
    const std::shared_ptr<PeerCache> holder = cacheOf(secondPeers);
    ASSERT_TRUE(listening(*holder));

    // An offer through WebRTC fails here; the second answer names the holder's LAN server too,
    // and resolved without signalling only the LAN is used.
    EXPECT_EQ(answer(*firstFeed).data, kProduct);
    const std::shared_ptr<PeerCache> fetcher = cacheOf(firstPeers);
    EXPECT_EQ(fetcher->entryCount(), 1);
    const std::vector<std::string> peers = announcements();
    ASSERT_EQ(peers.size(), 3U);
    EXPECT_EQ(peers[1], fetcher->announcement(false).toStdString());
    EXPECT_EQ(peers[2], fetcher->announcement(true).toStdString());

    // The holder declines what it is offered, through its own signalling.
    const Json offers = standin->peers().at("offers");
    ASSERT_FALSE(offers.empty());
    const nlohmann::ordered_json offerMessage = {
        {"type", "offer"}, {"id", offers.front()}, {"sdp", "v=0"}};
    auto signalled =
        firstResource(firstFeed->resourcesWithInput(QStringLiteral("peer.signal"), offerMessage));
    ASSERT_TRUE(testing::waitUntilReady(signalled));
    EXPECT_EQ(testing::resultOf(signalled).data, std::nullopt);
    const Json signals = standin->peers().at("signals");
    EXPECT_EQ(signals.back(), (Json{{"type", "decline"}, {"id", offers.front()}}));

    // The holder's feed goes: its control stream with it, the cache stays.
    secondFeed->dispose();
    ASSERT_TRUE(testing::eventually([&] { return !holder->controlOpen(); }));
    EXPECT_EQ(holder->entryCount(), 1);
}

// The same two installations with WebRTC transfers: the stand-in brokers the data channel.
class RtcPeerFeedTest : public PeerFeedTest {
protected:
    void SetUp() override {
        firstPeers.setTransfers(requesterTransfers);
        secondPeers.setTransfers(holderTransfers);
        PeerFeedTest::SetUp();
    }
    // A failed wait leaves its transfer under way on a clock that nothing moves; running it out
    // of time stops its connection, which would otherwise play on past the last test.
    void TearDown() override {
        EXPECT_TRUE(testing::runningOutOfTime(transfersClock, [&] {
            return requesterTransfers->outgoing() == 0 && holderTransfers->incoming() == 0;
        }));
        PeerFeedTest::TearDown();
    }

    const std::shared_ptr<RtcPeerTransfers> requesterTransfers =
        std::make_shared<RtcPeerTransfers>(transfersClock);
    const std::shared_ptr<RtcPeerTransfers> holderTransfers =
        std::make_shared<RtcPeerTransfers>(transfersClock);
};

TEST_F(RtcPeerFeedTest, AnOfferIsResolvedOverADataChannelThatTheFeedBrokers) {
    script(Json::array({Json{{"source", "inline"}}, Json{{"source", "offer"}}}));
    EXPECT_EQ(answer(*secondFeed).data, kProduct);
    const std::shared_ptr<PeerCache> holder = cacheOf(secondPeers);
    ASSERT_TRUE(listening(*holder));

    EXPECT_EQ(answer(*firstFeed).data, kProduct);
    EXPECT_EQ(cacheOf(firstPeers)->entryCount(), 1);
    // The first answer served: no second request.
    EXPECT_EQ(announcements().size(), 2U);
    const Json seen = standin->peers();
    ASSERT_EQ(seen.at("offers").size(), 1U);
    const Json offerId = seen.at("offers").front();
    std::vector<std::pair<Json, Json>> signals;
    for (const Json& message : seen.at("signals")) {
        signals.emplace_back(message.at("type"), message.at("id"));
    }
    EXPECT_EQ(signals,
              (std::vector<std::pair<Json, Json>>{{"offer", offerId}, {"answer", offerId}}));
    EXPECT_TRUE(passingHolderPauses([&] { return holderTransfers->incoming() == 0; }));
}

}  // namespace
}  // namespace varnek
