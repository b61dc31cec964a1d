#include <gtest/gtest.h>

#include <QFile>

#include "feed_client_harness.h"
#include "support/eventually.h"

namespace varnek::testing {
namespace {

using Json = nlohmann::json;

// The two times are offsets, to be read with the relativeTimes flag that alertsList sets: the
// origin lies 4000 before the report.
const Json kEvent = {
    {"id", "e1"},
    {"originAt", -5000},
    {"reportedAt", -1000},
    {"epicenter",
     {{"name", "豊後水道"}, {"latitude", 33.2}, {"longitude", 132.4}, {"depthKm", 50}}},
    {"magnitude", 6.4},
    {"maxIntensity", "6-"},
    {"reportNum", 1}};

// The parameter places the list on the connection's timeline, so a script can send the same list
// later, as the replay test does with 20.
Json alertsList(int at = 0) {
    return {{"at", at},
            {"type", "list"},
            {"kind", "alerts"},
            {"source", "wolfxEew"},
            {"events", Json::array({kEvent})},
            {"relativeTimes", true}};
}

// Resource and end are both due at 0, so readToEnd returns without any clock step. An empty array
// as data still counts as one item.
Json resourceSteps(const Json& data) {
    return {{"steps", Json::array({{{"at", 0}, {"type", "resource"}, {"data", data}},
                                   {{"at", 0}, {"type", "end"}}})}};
}

// A catalogue that sends one list and then only heartbeats, and scopes that
// send one resource and end.
Json standardScript() {
    // stations.live has no end step: its streams stay open until their readers go, which the
    // connection test depends on.
    return {
        {"streams",
         {{"catalog", {{"sessionMs", 120'000}, {"steps", Json::array({alertsList()})}}},
          {"cenc.latest", resourceSteps({{"latest", 1}})},
          {"typhoon.track", resourceSteps({{"track", 2}})},
          {"shake.search", resourceSteps(Json::array())},
          {"stations.live",
           {{"heartbeatMs", 100'000},
            {"steps", Json::array({{{"at", 0}, {"type", "resource"}, {"data", {{"n", 1}}}}})}}}}}};
}

// The size of one batch of statuses. The catalogue stream reports a failure as one update for each
// built-in source, so tests count failed attempts in multiples of this.
size_t builtInCount() {
    return size_t(builtInSourceLabels().size());
}

TEST(FeedClient, CatalogStreamDeliversSignedListsWithRequestsOfTheServiceForm) {
    FeedClientHarness h(standardScript());
    StreamReader<CatalogUpdate> updates(h.feed->updates());
    ASSERT_TRUE(updates.readUntil(1)) << updates.failure();
    // readUntil is also true when the stream ended early, so the count has to be checked before
    // items are indexed.
    ASSERT_EQ(updates.items.size(), 1u) << updates.failure();
    EXPECT_EQ(updates.items[0].source, QStringLiteral("wolfxEew"))
        << updates.items[0].status.value_or(QString()).toStdString();
    ASSERT_TRUE(updates.items[0].events);
    EXPECT_EQ(updates.items[0].events->size(), 1);
    const Json challenges = h.standin.state().at("challenges");
    ASSERT_EQ(challenges.size(), 1u);
    // The catalogue stream asks for its challenge without a scope; resource streams name theirs.
    EXPECT_TRUE(challenges[0].at("scope").is_null());
    EXPECT_TRUE(challenges[0].at("used"));
    EXPECT_TRUE(h.standin.findings().empty()) << h.standin.findings().dump();
}

TEST(FeedClient, ScopesAndQueriesAreNamedInTheChallengeAndAcceptedByTheService) {
    FeedClientHarness h(standardScript());
    StreamReader<FeedResource> cenc(h.feed->resources(QStringLiteral("cenc.latest")));
    ASSERT_TRUE(cenc.readToEnd());
    ASSERT_EQ(cenc.items.size(), 1u) << cenc.failure();
    EXPECT_EQ(cenc.items[0].data, (Json{{"latest", 1}}));

    // The ordered type keeps z before a. Plain json would sort the keys and hand other bytes to
    // inputScopeKey than the client's own dump of this input.
    const nlohmann::ordered_json input = {{"z", 1}, {"a", "震度"}};
    const QString key = CatalogFeedClient::inputScopeKey(
        QStringLiteral("shake.search"), QByteArray::fromStdString(input.dump()), true);
    EXPECT_TRUE(key.startsWith(QStringLiteral("shake.search.")));
    EXPECT_TRUE(key.endsWith(QStringLiteral(".refresh")));
    // The middle part has a fixed length: 13 characters of prefix, 43 in between and 8 for
    // ".refresh" make 64.
    EXPECT_EQ(key.size(), QStringLiteral("shake.search.").size() + 43 + 8);
    EXPECT_EQ(key, CatalogFeedClient::inputScopeKey(QStringLiteral("shake.search"),
                                                    QByteArray::fromStdString(input.dump()), true));
    StreamReader<FeedResource> query(
        h.feed->resourcesWithInput(QStringLiteral("shake.search"), input, true));
    ASSERT_TRUE(query.readToEnd());
    EXPECT_EQ(query.items.size(), 1u) << query.failure();
    EXPECT_FALSE(query.error);

    // The first stream was read to its end before the second was opened, which fixes the order of
    // the two entries.
    const Json challenges = h.standin.state().at("challenges");
    ASSERT_EQ(challenges.size(), 2u);
    EXPECT_EQ(challenges[0].at("scope"), "cenc.latest");
    EXPECT_EQ(challenges[1].at("scope"), key.toStdString());
    EXPECT_TRUE(h.standin.findings().empty()) << h.standin.findings().dump();
}

TEST(FeedClient, ChallengesBoundToSomethingElseAreRefused) {
    FeedClientHarness h(standardScript());
    // Times outside the accepted range give the same code as a wrong build, platform, device or
    // scope; only a wrong installation key has a code of its own, because the catalogue stream
    // reacts to it by ending.
    const struct {
        const char* fault;
        const char* code;
    } cases[] = {
        {"otherBuild", "feed_challenge_mismatch"},  {"otherPlatform", "feed_challenge_mismatch"},
        {"otherDevice", "feed_challenge_mismatch"}, {"otherScope", "feed_challenge_mismatch"},
        {"expired", "feed_challenge_mismatch"},     {"farFuture", "feed_challenge_mismatch"},
        {"otherKey", "feed_key_required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // An armed fault is used up by the challenge it hits, so each case arms its own and opens
        // a new stream.
        h.standin.arm({{"on", "challenge"}, {"challenge", c.fault}});
        StreamReader<FeedResource> stream(h.feed->resources(QStringLiteral("cenc.latest")));
        ASSERT_TRUE(stream.readToEnd());
        EXPECT_TRUE(stream.items.empty());
        EXPECT_EQ(stream.cloudError(), QString::fromLatin1(c.code)) << stream.failure();
    }
    // Checked once after the loop, so it covers all seven cases.
    EXPECT_TRUE(h.requestsTo("/v2/feeds/stream").empty()) << "no stream after a refused challenge";
}

// The fault that makes a resource stream throw reaches the catalogue's consumer as statuses
// instead. The virtual clock is never moved here, so reaching the end also shows that the client
// did not go into a back-off wait.
TEST(FeedClient, AChallengeNamingAnotherInstallationKeyEndsTheCatalogueStream) {
    FeedClientHarness h(standardScript());
    h.standin.arm({{"on", "challenge"}, {"challenge", "otherKey"}});
    StreamReader<CatalogUpdate> updates(h.feed->updates());
    ASSERT_TRUE(updates.readToEnd());
    EXPECT_FALSE(updates.error);
    ASSERT_EQ(updates.items.size(), builtInCount());
    for (const CatalogUpdate& update : updates.items) {
        EXPECT_EQ(update.status, QStringLiteral("feed_key_required"));
    }
}

TEST(FeedClient, StreamAnswersAreCheckedForStatusAndMediaType) {
    FeedClientHarness h(standardScript());
    // The first case shows that a space and a parameter after the media type are accepted. A 204
    // counts as a network failure although it is a success status, and the code sent with the 401
    // comes through unchanged.
    const struct {
        Json fault;
        const char* code;  // empty: the resource arrives
    } cases[] = {
        {{{"contentType", "application/vnd.varnek.feed.v2 ; profile=x"}}, ""},
        {{{"contentType", "application/json"}}, "feed_protocol"},
        {{{"status", 204}}, "network"},
        {{{"status", 401}, {"code", "session_expired"}}, "session_expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        Json fault = c.fault;
        // The table holds only what differs between cases; the point where the fault strikes is
        // added here.
        fault["on"] = "stream";
        h.standin.arm(fault);
        StreamReader<FeedResource> stream(h.feed->resources(QStringLiteral("cenc.latest")));
        ASSERT_TRUE(stream.readToEnd());
        EXPECT_EQ(stream.cloudError(), QString::fromLatin1(c.code)) << stream.failure();
        EXPECT_EQ(stream.items.size(), std::string(c.code).empty() ? 1u : 0u);
    }
}

TEST(FeedClient, SignOutOrDisposalDuringTheChallengeEndsWithoutAStreamRequest) {
    // Each pass needs a harness of its own, since a disposed client or a dropped token would spoil
    // the next one.
    for (const bool disposal : {false, true}) {
        SCOPED_TRACE(disposal ? "dispose" : "sign-out");
        FeedClientHarness h(standardScript());
        // Both challenges wait at the stand-in until the client has been disposed or signed out.
        h.standin.arm({{"on", "challenge"}, {"hold", true}});
        h.standin.arm({{"on", "challenge"}, {"hold", true}});
        StreamReader<FeedResource> stream(h.feed->resources(QStringLiteral("cenc.latest")));
        StreamReader<CatalogUpdate> updates(h.feed->updates());
        // Nothing can arrive while the challenges are held, so the result is ignored: the call
        // only sets the stream going and returns after about 1 ms.
        stream.readUntil(1, 1);
        updates.readUntil(1, 1);
        ASSERT_TRUE(
            testing::eventually([&] { return h.standin.state().at("armedFaults").empty(); }));
        if (disposal) {
            h.feed->dispose();
        } else {
            // The client gets its token through a callback that reads this member each time, so
            // the reset shows at its next check.
            h.token.reset();
        }
        h.standin.release();
        ASSERT_TRUE(stream.readToEnd());
        ASSERT_TRUE(updates.readToEnd());
        EXPECT_TRUE(stream.items.empty());
        EXPECT_FALSE(stream.error) << stream.failure();
        EXPECT_TRUE(updates.items.empty());
        // A stream request would follow the answered challenges at once.
        ASSERT_TRUE(
            testing::eventually([&] { return h.requestsTo("/v2/feeds/challenge").size() == 2; }));
        // Gives the client a chance to act on the answers; without it the next check could pass
        // merely because the client had not run yet.
        settleEvents();
        EXPECT_TRUE(h.requestsTo("/v2/feeds/stream").empty());
    }
}

TEST(FeedClient, LiveStationStreamsHaveConnectionsOfTheirOwnClosedWithThem) {
    FeedClientHarness h(standardScript());
    {
        // Both readers rest at an item when the block ends, as a StreamReader must when it is
        // dropped; their destruction is what closes the two connections.
        StreamReader<FeedResource> first(h.feed->resources(QStringLiteral("stations.live")));
        StreamReader<FeedResource> second(h.feed->resources(QStringLiteral("stations.live")));
        ASSERT_TRUE(first.readUntil(1));
        ASSERT_TRUE(second.readUntil(1));
        ASSERT_EQ(first.items.size(), 1u) << first.failure();
        ASSERT_EQ(second.items.size(), 1u) << second.failure();
    }
    StreamReader<FeedResource> cenc(h.feed->resources(QStringLiteral("cenc.latest")));
    StreamReader<FeedResource> typhoon(h.feed->resources(QStringLiteral("typhoon.track")));
    ASSERT_TRUE(cenc.readToEnd());
    ASSERT_TRUE(typhoon.readToEnd());
    ASSERT_TRUE(testing::eventually([&] { return h.requestsTo("/v2/feeds/stream").size() == 4; }));
    const std::vector<Json> streams = h.requestsTo("/v2/feeds/stream");
    const auto liveA = streams[0].at("connection");
    const auto liveB = streams[1].at("connection");
    EXPECT_NE(liveA, liveB);
    // Ordinary scopes share one connection, and it is neither of the live ones.
    EXPECT_EQ(streams[2].at("connection"), streams[3].at("connection"));
    EXPECT_NE(streams[2].at("connection"), liveA);
    EXPECT_NE(streams[2].at("connection"), liveB);
    ASSERT_TRUE(testing::eventually([&] {
        const Json closed = h.standin.state().at("closedConnections");
        return std::find(closed.begin(), closed.end(), liveA) != closed.end() &&
               std::find(closed.begin(), closed.end(), liveB) != closed.end();
    })) << h.standin.state().dump();
}

TEST(FeedClient, SilentStreamsFailAfterTheirIdleLimit) {
    // Heartbeats every 200 s come far later than either idle limit, so after its first item a
    // stream is truly silent.
    const Json script = {
        {"streams",
         {{"catalog",
           {{"heartbeatMs", 200'000},
            {"sessionMs", 300'000},
            {"steps", Json::array({alertsList()})}}},
          {"stations.live",
           {{"heartbeatMs", 200'000},
            {"steps", Json::array({{{"at", 0}, {"type", "resource"}, {"data", {{"n", 1}}}}})}}}}}};
    FeedClientHarness h(script);
    StreamReader<FeedResource> live(h.feed->resources(QStringLiteral("stations.live")));
    ASSERT_TRUE(live.readUntil(1));
    // Leaves the reader waiting for a second item, so that the idle limit strikes during a read.
    live.readUntil(2, 1);
    // One step short of the limit: 14,999 ms must not end the stream, and 1 ms more makes the
    // 15,000 that does.
    h.clock.advance(14'999);
    settleEvents();
    EXPECT_FALSE(live.finished);
    h.clock.advance(1);
    ASSERT_TRUE(live.readToEnd());
    EXPECT_EQ(live.failure(), "Feed idle for 15000 ms");

    StreamReader<CatalogUpdate> updates(h.feed->updates());
    ASSERT_TRUE(updates.readUntil(1));
    updates.readUntil(2, 1);
    // The catalogue stream has a longer limit of 25,000 ms, again tested from 1 ms below.
    h.clock.advance(24'999);
    settleEvents();
    EXPECT_EQ(updates.items.size(), 1u);
    h.clock.advance(1);
    // The one list plus a status for each source: an idle catalogue connection is reported in
    // items and does not fail the stream.
    ASSERT_TRUE(updates.readUntil(1 + builtInCount()));
    EXPECT_EQ(updates.items.back().status, QStringLiteral("feed_connection_failed"));
}

TEST(FeedClient, BackOffWhileTheServiceIsDownIsResetByOneUpdate) {
    const Json script = {
        {"streams",
         {{"catalog",
           {{"sessionMs", 120'000},
            {"steps", Json::array({alertsList(), {{"at", 10}, {"type", "end"}}})}}}}}};
    FeedClientHarness h(script);
    h.standin.setDown(true);
    StreamReader<CatalogUpdate> updates(h.feed->updates());
    const size_t batch = builtInCount();
    ASSERT_TRUE(updates.readUntil(batch));
    EXPECT_EQ(updates.items.back().status, QStringLiteral("feed_connection_failed"));
    size_t expected = batch;
    // The wait doubles from 2 s and is capped at 30 s, so 16 s is followed by 30 and not 32; the
    // second 30 shows that it stays there.
    for (const qint64 waitMs : {2'000, 4'000, 8'000, 16'000, 30'000, 30'000}) {
        SCOPED_TRACE(waitMs);
        // Takes the client past the last batch and into its wait; otherwise no timer would be set
        // when the clock moves.
        updates.readUntil(expected + 1, 1);
        h.advance(waitMs - 1);
        // The wait is the one timer still to fire: no attempt can start before it.
        EXPECT_EQ(h.clock.msToNextTimer(), 1);
        EXPECT_EQ(updates.items.size(), expected) << "no attempt before the wait is over";
        h.advance(1);
        expected += batch;
        ASSERT_TRUE(updates.readUntil(expected));
    }
    h.standin.setDown(false);
    updates.readUntil(expected + 1, 1);
    // The failed attempt before this left another wait at the cap, so the service coming back is
    // noticed only after 30 s more.
    h.advance(30'000);
    ASSERT_TRUE(updates.readUntil(expected + 1)) << updates.failure();
    EXPECT_EQ(updates.items.back().source, QStringLiteral("wolfxEew"));
    EXPECT_FALSE(updates.items.back().status);
    // That connection ends after its list: the next wait is 2 s again.
    ASSERT_TRUE(testing::eventually([&] { return h.requestsTo("/v2/feeds/stream").size() == 1; }));
    updates.readUntil(expected + 2, 1);
    h.advance(1'999);
    EXPECT_EQ(h.clock.msToNextTimer(), 1);
    // Attempts made while the service was down left no challenge in its record, so the single one
    // belongs to the connection that succeeded.
    EXPECT_EQ(h.standin.state().at("challenges").size(), 1u);
    h.advance(1);
    ASSERT_TRUE(
        testing::eventually([&] { return h.standin.state().at("challenges").size() == 2; }));
    // The reader is still waiting for an item; disposal must end its stream without an error.
    h.feed->dispose();
    ASSERT_TRUE(updates.readToEnd());
    EXPECT_FALSE(updates.error);
}

TEST(FeedClient, AListReplayedAfterAReconnectIsDropped) {
    // Each entry of connections scripts one connection in turn. The second one replays the earlier
    // list at 0 and sends a new one at 20, so a client that let the replay through would deliver
    // three updates instead of two.
    const Json script = {
        {"streams",
         {{"catalog",
           {{"sessionMs", 120'000},
            {"connections",
             Json::array({{{"steps", Json::array({alertsList(), {{"at", 10}, {"type", "end"}}})}},
                          {{"steps", Json::array({{{"at", 0}, {"type", "replay"}},
                                                  alertsList(20),
                                                  {{"at", 30}, {"type", "end"}}})}}})}}}}}};
    FeedClientHarness h(script);
    StreamReader<CatalogUpdate> updates(h.feed->updates());
    ASSERT_TRUE(updates.readUntil(1));
    updates.readUntil(2, 1);
    ASSERT_TRUE(testing::eventually([&] { return h.requestsTo("/v2/feeds/stream").size() == 1; }));
    // The first connection delivered an update, so the client reconnects after the shortest wait,
    // 2 s.
    h.advance(2'000);
    ASSERT_TRUE(updates.readUntil(2));
    updates.readUntil(3, 1);
    // The second connection has been read to its end once the client waits the 2 s after a
    // connection that delivered an update; the live timers of a connection are 15 s and more.
    ASSERT_TRUE(testing::eventually([&] { return h.requestsTo("/v2/feeds/stream").size() == 2; }));
    ASSERT_TRUE(testing::eventually([&] { return h.clock.msToNextTimer() == 2'000; }))
        << h.clock.msToNextTimer().value_or(-1);
    ASSERT_EQ(updates.items.size(), 2u) << "the replayed list is not delivered";
    EXPECT_EQ(updates.items[1].source, QStringLiteral("wolfxEew"));
    EXPECT_FALSE(updates.items[1].status);
    h.feed->dispose();
    ASSERT_TRUE(updates.readToEnd());
    EXPECT_EQ(updates.items.size(), 2u);
}

TEST(FeedClient, WithoutAUsableServerKeyNothingIsAsked) {
    // The second argument leaves the server key empty in the client's endpoints.
    FeedClientHarness h(standardScript(), false);
    StreamReader<CatalogUpdate> updates(h.feed->updates());
    ASSERT_TRUE(updates.readToEnd());
    ASSERT_EQ(updates.items.size(), builtInCount());
    // The batch follows the order of builtInSourceLabels. These updates carry a status only, with
    // label and isAlert left unset.
    for (qsizetype i = 0; i < builtInSourceLabels().size(); ++i) {
        EXPECT_EQ(updates.items[size_t(i)].source, builtInSourceLabels()[i].id);
        EXPECT_EQ(updates.items[size_t(i)].status, QStringLiteral("feed_signer_unconfigured"));
        EXPECT_FALSE(updates.items[size_t(i)].label);
        EXPECT_FALSE(updates.items[size_t(i)].isAlert);
    }
    StreamReader<FeedResource> cenc(h.feed->resources(QStringLiteral("cenc.latest")));
    ASSERT_TRUE(cenc.readToEnd());
    EXPECT_EQ(cenc.cloudError(), QStringLiteral("feed_signer_unconfigured"));
    // The missing key is noticed before any request, for the catalogue and for a scope alike.
    EXPECT_TRUE(h.requestsTo("/v2/feeds/challenge").empty());
}

// The same missing session ends the catalogue stream quietly, without items or error, but makes a
// resource stream fail with a code.
TEST(FeedClient, SignedOutAtTheStartTheCatalogueEndsAndScopesFail) {
    FeedClientHarness h(standardScript());
    h.token.reset();
    StreamReader<CatalogUpdate> updates(h.feed->updates());
    ASSERT_TRUE(updates.readToEnd());
    EXPECT_TRUE(updates.items.empty());
    EXPECT_FALSE(updates.error);
    StreamReader<FeedResource> cenc(h.feed->resources(QStringLiteral("cenc.latest")));
    ASSERT_TRUE(cenc.readToEnd());
    EXPECT_EQ(cenc.cloudError(), QStringLiteral("session_expired"));
}

TEST(FeedClient, LiveMediaReconnectsAfterBlocksAndFailsWhenNothingCame) {
    // The first connection sends a block of two packets and ends; the second ends without a block,
    // which turns the reconnecting into a failure.
    const Json script = {
        {"streams",
         {{"media.nhk",
           {{"connections",
             Json::array({{{"steps", Json::array({{{"at", 0}, {"type", "media"}, {"packets", 2}},
                                                  {{"at", 0}, {"type", "end"}}})}},
                          {{"steps", Json::array({{{"at", 0}, {"type", "end"}}})}}})}}}}}};
    FeedClientHarness h(script);
    StreamReader<QByteArray> media(h.feed->liveMedia());
    ASSERT_TRUE(media.readToEnd());
    ASSERT_EQ(media.items.size(), 1u) << media.failure();
    // Both packets arrive as a single block of 376 bytes.
    EXPECT_EQ(media.items[0].size(), 2 * 188);
    EXPECT_EQ(media.cloudError(), QStringLiteral("feed_source_unavailable"));
    // The clock was never moved, so the second challenge cannot have followed a timed wait.
    EXPECT_EQ(h.standin.state().at("challenges").size(), 2u) << "reconnected at once";
}

TEST(FeedClient, LiveMediaFailsAfterFiftySecondsWithoutABlock) {
    const Json script = {
        {"streams",
         {{"media.nhk",
           {{"heartbeatMs", 10},
            {"steps", Json::array({{{"at", 0}, {"type", "media"}, {"packets", 1}}})}}}}}};
    FeedClientHarness h(script);
    StreamReader<QByteArray> media(h.feed->liveMedia());
    ASSERT_TRUE(media.readUntil(1));
    media.readUntil(2, 1);
    // Heartbeats keep the body busy: each one puts its idle deadline 25 s ahead, past the item
    // deadline. But they are no blocks: the item deadline stays 50 s after the one block.
    h.advance(20'000);
    // After 20 s the item deadline is 30 s away. The idle deadline stands at 5 s until the next
    // heartbeat puts it back to 25, which makes it the nearest timer.
    ASSERT_TRUE(testing::eventually([&] { return h.clock.msToNextTimer() == 25'000; }));
    h.advance(20'000);
    // After 40 s the item deadline is the nearer one, with 10 s left against a renewed 25.
    ASSERT_TRUE(testing::eventually([&] { return h.clock.msToNextTimer() == 10'000; }));
    // Brings the time since the block to 49,999 ms, the last moment at which the stream must still
    // be open.
    h.advance(9'999);
    EXPECT_EQ(h.clock.msToNextTimer(), 1);
    EXPECT_FALSE(media.finished);
    h.advance(1);
    ASSERT_TRUE(media.readToEnd());
    EXPECT_EQ(media.failure(), "No feed item within 50000 ms");
}

}  // namespace
}  // namespace varnek::testing
