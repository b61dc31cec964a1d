#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/stations/live_station_feed.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

// A ceiling for what goes over the loopback to the stand-in, never a timing.
constexpr int kNetworkMs = 60'000;
// Longer than any wait these tests step through, and within the 125 s ahead the feed accepts.
constexpr qint64 kLongFrameLifeMs = 100'000;

// A frame of one station; online tells frames of the same time apart.
Json stationFrame(qint64 at, int online = 1) {
    return {{"at", at},
            {"stationCount", 10},
            {"onlineCount", online},
            {"lagSeconds", 1},
            {"rows", {{"S1", "Station 1", 35.0, 139.0, 1.5, 4.2}}}};
}

Json stationsStep(int atMs, Json frames, Json lies = Json::object()) {
    Json step = {{"at", atMs}, {"type", "stations"}, {"frames", std::move(frames)}};
    step.update(lies);
    return step;
}

// The real feed client against the stand-in's live scope. The feed keeps the system
// clock (the stand-in signs on real time); the station feed runs on a virtual clock that
// starts at the real now, so expiries and retries are stepped through.
class LiveStationFeedStandin : public ::testing::Test {
protected:
    void start(const Json& liveStream) {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("script.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QByteArray::fromStdString(Json{{"streams", {{"stations.live", liveStream}}}}.dump()));
        file.close();
        m_standin = std::make_unique<testing::StandinServer>(testing::StandinServer::Options{
            .scriptPath = path, .stateDir = {}, .clientConfigPath = {}});
        m_session = std::make_unique<testing::StandinFeedSession>(*m_standin, Clock::system());
        m_feed = std::make_unique<LiveStationFeed>(m_session->catalogFeed(), m_clock,
                                                   [this] { m_changes.push_back(describe()); });
    }

    void TearDown() override {
        if (m_feed) {
            m_feed->dispose();
        }
        // Gone first, so that every stream still open ends at once.
        m_standin.reset();
        m_feed.reset();
        if (m_session) {
            ASSERT_TRUE(testing::eventually([&] { return m_session->feedsGone(); }, kNetworkMs));
        }
        m_session.reset();
    }

    // Each network as "key at/online" or "key -", the error of a network without a frame,
    // and the next timer.
    QString describe() const {
        QStringList parts;
        for (const char* key : {"palert", "kmaStations", "knet", "snet"}) {
            const std::optional<StationSourceFrame> frame = m_feed->frame(QString::fromLatin1(key));
            parts << QString::fromLatin1(key) + ' ' +
                         (frame ? QStringLiteral("%1/%2").arg(frame->at).arg(frame->onlineCount)
                                : QStringLiteral("-"));
        }
        parts << m_feed->error(QStringLiteral("seisjs")).value_or(QStringLiteral("no error"));
        return parts.join(QStringLiteral(", "));
    }

    // Stream requests the stand-in received, refused ones included.
    int streamRequests() {
        int count = 0;
        const Json state = m_standin->state();
        for (const Json& request : state.at("requests")) {
            count += request.at("path") == "/v2/feeds/stream" ? 1 : 0;
        }
        return count;
    }

    QTemporaryDir m_dir;
    testing::VirtualClock m_clock{Clock::system().nowMs()};
    std::unique_ptr<testing::StandinServer> m_standin;
    std::unique_ptr<testing::StandinFeedSession> m_session;
    std::unique_ptr<LiveStationFeed> m_feed;
    std::vector<QString> m_changes;
};

TEST_F(LiveStationFeedStandin, FramesReplaceInTimeOrderAndRefusedOnesChangeNothing) {
    const Json first = {
        {"palert", stationFrame(5000)}, {"knet", stationFrame(5000)}, {"snet", stationFrame(5000)}};
    // kmaStations breaks with a row of one element: palert before it is taken, knet after not.
    const Json broken = {
        {"palert", stationFrame(6000, 2)},
        {"kmaStations",
         {{"at", 6000}, {"stationCount", 1}, {"onlineCount", 1}, {"rows", {{"K1"}}}}},
        {"knet", stationFrame(6000, 3)}};
    start(
        {{"steps",
          {stationsStep(0, first), stationsStep(150, first, {{"size", 0}}),
           stationsStep(300, first, {{"size", 2'097'153}}),
           stationsStep(450, first, {{"sizeDelta", -1}}),
           stationsStep(600, first, {{"sizeDelta", 1}}),
           stationsStep(750, first, {{"gzip", "H4sI"}}),
           stationsStep(900, {{"knet", stationFrame(4000, 7)}, {"snet", stationFrame(5000, 9)}}),
           stationsStep(1050, {{"knet", false}, {"snet", "later"}}), stationsStep(1200, broken)}}});
    m_feed->setEnabled(true);
    ASSERT_TRUE(
        testing::eventuallyEquals([&] { return m_changes.size(); }, std::size_t(9), kNetworkMs));

    const QString taken = QStringLiteral(
        "palert 5000/1, kmaStations -, knet 5000/1, snet 5000/1, feed_source_unavailable");
    const QString refused = QStringLiteral(
        "palert 5000/1, kmaStations -, knet 5000/1, snet 5000/1, feed_invalid_frame");
    const std::vector<QString> expected = {
        taken,
        refused,
        refused,
        refused,
        refused,
        refused,
        // An older knet frame is ignored, one of the same time replaces snet's.
        QStringLiteral(
            "palert 5000/1, kmaStations -, knet 5000/1, snet 5000/9, feed_source_unavailable"),
        // false drops knet; a member that is no frame leaves snet alone.
        QStringLiteral(
            "palert 5000/1, kmaStations -, knet -, snet 5000/9, feed_source_unavailable"),
        QStringLiteral("palert 6000/2, kmaStations -, knet -, snet 5000/9, feed_invalid_frame"),
    };
    EXPECT_EQ(m_changes, expected);
    EXPECT_EQ(m_feed->error(QStringLiteral("snet")), std::nullopt) << "snet holds a frame";
    const std::optional<StationSourceFrame> palert = m_feed->frame(QStringLiteral("palert"));
    ASSERT_TRUE(palert);
    ASSERT_EQ(palert->stations.size(), 1);
    EXPECT_EQ(palert->stations[0].kind, QStringLiteral("palert"));
    EXPECT_EQ(palert->lagSeconds, 1.0);
}

TEST_F(LiveStationFeedStandin, NamedValidityLastsAtMostTwentySecondsElseTheResourceDecides) {
    Json knet = stationFrame(0);
    knet["validUntil"] = 60'000;
    start({{"steps",
            {stationsStep(0, {{"knet", knet}, {"snet", stationFrame(0)}},
                          {{"relativeTimes", true}, {"expiresInMs", 45'000}})}}});
    // The stand-in sends the resource between these two real instants, however long it takes.
    m_clock.setWallMs(Clock::system().nowMs());
    const qint64 enabledAtMs = m_clock.nowMs();
    m_feed->setEnabled(true);
    ASSERT_TRUE(
        testing::eventuallyEquals([&] { return m_changes.size(); }, std::size_t(1), kNetworkMs));
    const qint64 receivedAtMs = Clock::system().nowMs();

    EXPECT_EQ(m_clock.msToNextTimer(), 20'000);
    m_clock.advance(19'999);
    EXPECT_TRUE(m_feed->frame(QStringLiteral("knet")));
    m_clock.advance(1);
    EXPECT_FALSE(m_feed->frame(QStringLiteral("knet")));
    EXPECT_EQ(m_feed->error(QStringLiteral("knet")), QStringLiteral("feed_source_unavailable"));
    ASSERT_TRUE(m_feed->frame(QStringLiteral("snet")));
    EXPECT_EQ(m_changes.size(), 2u);

    // The resource lives 45 s from when the stand-in sent it, after this clock's wall was set.
    const std::optional<qint64> left = m_clock.msToNextTimer();
    ASSERT_TRUE(left);
    EXPECT_GE(*left, 25'000);
    EXPECT_LE(*left, 25'000 + (receivedAtMs - enabledAtMs) + 1);
    m_clock.advance(*left);
    EXPECT_FALSE(m_feed->frame(QStringLiteral("snet")));
    EXPECT_EQ(m_clock.msToNextTimer(), std::nullopt);
}

TEST_F(LiveStationFeedStandin, BrokenStreamsRetryOnALadderThatAGoodResourceResets) {
    const Json end = {{"steps", {{{"type", "end"}}}}};
    start(
        {{"connections",
          {end,
           end,
           end,
           end,
           end,
           end,
           {{"steps",
             // The end follows once the frame's decode on a worker has surely finished, so
             // the frame's change comes before the connection's.
             {stationsStep(0, {{"knet", stationFrame(5000)}}, {{"expiresInMs", kLongFrameLifeMs}}),
              {{"at", 1500}, {"type", "end"}}}}},
           end}}});
    m_feed->setEnabled(true);

    const QString failed =
        QStringLiteral("palert -, kmaStations -, knet -, snet -, feed_connection_failed");
    const qint64 ladder[] = {400, 800, 1600, 3200, 5000, 5000};
    for (std::size_t i = 0; i < std::size(ladder); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(testing::eventuallyEquals([&] { return m_changes.size(); }, i + 1, kNetworkMs));
        EXPECT_EQ(m_changes.back(), failed);
        EXPECT_EQ(m_clock.msToNextTimer(), ladder[i]);
        EXPECT_EQ(streamRequests(), int(i) + 1);
        m_clock.advance(ladder[i]);
    }
    ASSERT_TRUE(
        testing::eventuallyEquals([&] { return m_changes.size(); }, std::size_t(8), kNetworkMs))
        << ::testing::PrintToString(m_changes);
    EXPECT_EQ(m_changes[6], QStringLiteral("palert -, kmaStations -, knet 5000/1, snet -, "
                                           "feed_source_unavailable"));
    // The frame outlives its connection; the next retry starts from the bottom again.
    EXPECT_EQ(m_changes[7], QStringLiteral("palert -, kmaStations -, knet 5000/1, snet -, "
                                           "feed_connection_failed"));
    EXPECT_EQ(m_clock.msToNextTimer(), 400);
    m_clock.advance(400);
    ASSERT_TRUE(
        testing::eventuallyEquals([&] { return m_changes.size(); }, std::size_t(9), kNetworkMs));
    EXPECT_EQ(m_clock.msToNextTimer(), 800);
}

TEST_F(LiveStationFeedStandin, RefusalsWaitAsAskedAndSwitchingOffCancelsThePendingRetry) {
    // The frame outlives the refusals' waits on the virtual clock (63.6 s), so no expiry comes
    // before the retry.
    start({{"steps",
            {stationsStep(0, {{"knet", stationFrame(5000)}}, {{"expiresInMs", kLongFrameLifeMs}}),
             {{"at", 50}, {"type", "end"}}}}});
    struct Refusal {
        Json fault;
        const char* code;
        qint64 waitMs;  // the longer of the service's wait and the ladder's 0.4, 0.8, 1.6 s
    };
    const Refusal refusals[] = {
        {{{"status", 429}, {"code", "rate_limited"}}, "rate_limited", 60'000},
        {{{"status", 429}, {"code", "rate_limited"}, {"retryAfter", 2}}, "rate_limited", 2'000},
        {{{"status", 503}, {"code", "maintenance"}}, "maintenance", 1'600},
    };
    for (std::size_t i = 0; i < std::size(refusals); ++i) {
        SCOPED_TRACE(refusals[i].code);
        Json fault = refusals[i].fault;
        fault["on"] = "stream";
        fault["scope"] = "stations.live";
        m_standin->arm(fault);
        if (i == 0) {
            m_feed->setEnabled(true);
        } else {
            m_clock.advance(refusals[i - 1].waitMs);
        }
        ASSERT_TRUE(testing::eventuallyEquals([&] { return m_changes.size(); }, i + 1, kNetworkMs));
        EXPECT_EQ(m_feed->error(QStringLiteral("knet")), QString::fromLatin1(refusals[i].code));
        EXPECT_EQ(m_clock.msToNextTimer(), refusals[i].waitMs);
    }
    m_clock.advance(refusals[2].waitMs);
    ASSERT_TRUE(
        testing::eventuallyEquals([&] { return m_changes.size(); }, std::size_t(5), kNetworkMs));
    ASSERT_TRUE(m_feed->frame(QStringLiteral("knet")));
    EXPECT_EQ(m_feed->error(QStringLiteral("snet")), QStringLiteral("feed_connection_failed"));
    ASSERT_EQ(m_clock.msToNextTimer(), 400);

    m_feed->setEnabled(false);
    EXPECT_FALSE(m_feed->frame(QStringLiteral("knet")));
    EXPECT_EQ(m_feed->error(QStringLiteral("snet")), std::nullopt);
    EXPECT_EQ(m_clock.msToNextTimer(), std::nullopt);
    m_clock.advance(10'000);
    EXPECT_EQ(streamRequests(), 4);
    EXPECT_EQ(m_changes.size(), 5u);
}

}  // namespace
}  // namespace varnek
