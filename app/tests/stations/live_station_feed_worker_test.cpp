#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <memory>

#include <nlohmann/json.hpp>

#include "async/worker_pool.h"
#include "services/cloud/cloud_error.h"
#include "services/stations/live_station_feed.h"
#include "support/eventually.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/feed/gzip_bytes.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

// A live resource carrying one K-NET station.
FeedResource knetResource() {
    const Json members = {{"knet",
                           {{"at", 1'700'000'000'000},
                            {"stationCount", 1},
                            {"onlineCount", 1},
                            {"rows", {{"K1", "Station 1", 35.0, 139.0, 1.5, 4.2}}}}}};
    const QByteArray text = QByteArray::fromStdString(members.dump());
    return testing::FakeCatalogFeed::resource(
        {{"size", text.size()}, {"gzip", testing::gzipBytes(text).toBase64().toStdString()}});
}

// Resources are read on a worker and applied later on the UI loop, so a connection can
// break, or the feed be switched, between a resource's arrival and its frames.
class LiveStationFeedDecodeOrder : public ::testing::Test {
protected:
    void start(std::vector<testing::FakeCatalogFeed::Step> steps) {
        auto feed = std::make_unique<testing::FakeCatalogFeed>(&m_clock);
        feed->script(QStringLiteral("stations.live"), std::move(steps));
        m_feed =
            std::make_unique<LiveStationFeed>(std::move(feed), m_clock, [this] { ++m_changes; });
    }
    // Lets every read that started finish and hands its result over.
    void settle() {
        worker::pool().waitForDone();
        QCoreApplication::processEvents();
    }

    testing::VirtualClock m_clock;
    std::unique_ptr<LiveStationFeed> m_feed;
    int m_changes = 0;
};

TEST_F(LiveStationFeedDecodeOrder, AFailureRightAfterAResourceKeepsItsFramesAndItsError) {
    start({knetResource(), CloudError(QStringLiteral("feed_denied"))});
    m_feed->setEnabled(true);
    ASSERT_TRUE(testing::eventuallyEquals([&] { return m_changes; }, 2, 10'000));
    EXPECT_TRUE(m_feed->frame(QStringLiteral("knet")).has_value());
    EXPECT_EQ(m_feed->error(QStringLiteral("snet")), QStringLiteral("feed_denied"));

    // The stream failed before its connection was stored: the retry still connects.
    m_clock.advance(400);
    ASSERT_TRUE(testing::eventuallyEquals([&] { return m_changes; }, 4, 10'000));
}

TEST_F(LiveStationFeedDecodeOrder, AResourceOfAnEarlierSwitchNeverLands) {
    start({knetResource()});
    m_feed->setEnabled(true);
    ASSERT_TRUE(testing::eventuallyEquals([&] { return m_changes; }, 2,
                                          10'000));  // the frame, then the stream's end
    ASSERT_TRUE(m_feed->frame(QStringLiteral("knet")).has_value());

    // Off and on while the new connection's first resource is still being read.
    m_feed->setEnabled(false);
    m_feed->setEnabled(true);
    m_feed->setEnabled(false);
    settle();
    EXPECT_FALSE(m_feed->frame(QStringLiteral("knet")).has_value());
    EXPECT_EQ(m_changes, 3);  // only the second connection's end
}

}  // namespace
}  // namespace varnek
