#include <gtest/gtest.h>

#include <QTest>

#include <nlohmann/json.hpp>

#include <vector>

#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/products/cenc/feed_cenc_service.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "support/task_failure.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::resultOf;
using testing::waitUntilReady;

QList<qint64> cencStandinIds(const QList<CencEvent>& events) {
    QList<qint64> ids;
    for (const CencEvent& event : events) {
        ids.append(event.id);
    }
    return ids;
}

qsizetype cencStreamsOf(testing::StandinServer& standin, const char* scope) {
    const nlohmann::json state = standin.state();
    qsizetype count = 0;
    for (const nlohmann::json& stream : state.at("streams")) {
        count += stream.at("scope") == scope ? 1 : 0;
    }
    return count;
}

// The real feed client reading the stand-in's CENC products; the service waits on a virtual
// clock, the feed client on the real one.
TEST(CencStandin, CatalogueReportAndTheLatestStreamThroughTheFeedClient) {
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    testing::VirtualClock clock;
    FeedCencService cenc(session.catalogFeed(), clock);

    auto world = cenc.fetchCatalog(false, true);
    auto china = cenc.fetchCatalog(false, false);
    auto report = cenc.fetchReport(904, false);
    ASSERT_TRUE(waitUntilReady(world) && waitUntilReady(china) && waitUntilReady(report));
    // The GCMT hypocentres (ids 1–860) and the four USGS events (901–904), newest first.
    const QList<qint64> worldIds = cencStandinIds(resultOf(world));
    ASSERT_EQ(worldIds.size(), 864);
    EXPECT_EQ(worldIds.first(4), QList<qint64>({904, 860, 859, 858}));
    EXPECT_EQ(worldIds.last(3), QList<qint64>({903, 902, 901}));
    // China's box holds none of the USGS events.
    const QList<qint64> chinaIds = cencStandinIds(resultOf(china));
    ASSERT_EQ(chinaIds.size(), 47);
    EXPECT_EQ(chinaIds.first(2), QList<qint64>({835, 814}));
    // Nevada 2021: MMI contours up to 3.5, the strongest of 329 stations at 4.5.
    const CencIntensityReport map = resultOf(report);
    EXPECT_EQ(map.eventId, 904);
    EXPECT_EQ(map.polygons.size(), 6);
    EXPECT_EQ(map.stations.size(), 329);
    EXPECT_EQ(map.maxDegree(), 5);

    std::vector<CencLatest> received;
    const std::unique_ptr<CencLatestStream> latest = cenc.watchLatest();
    QObject::connect(latest.get(), &CencLatestStream::received,
                     [&received](const CencLatest& element) { received.push_back(element); });
    clock.advance(0);
    ASSERT_TRUE(testing::eventually([&received] { return received.size() == 2; }));
    EXPECT_FALSE(received[0].item);
    ASSERT_TRUE(received[1].item);
    EXPECT_EQ(received[1].item->event.id, 904);
    EXPECT_EQ(received[1].item->report, map);

    // The stand-in drops the connection after its two elements.
    ASSERT_TRUE(testing::eventually([&clock] { return clock.msToNextTimer() == 2'000; }));
    EXPECT_EQ(cencStreamsOf(standin, "cenc.latest"), 1);
    clock.advance(2'000);
    ASSERT_TRUE(testing::eventually([&received] { return received.size() == 4; }));
    EXPECT_EQ(received[3].item->event.id, 904);
    EXPECT_EQ(cencStreamsOf(standin, "cenc.latest"), 2);
}

}  // namespace
}  // namespace varnek
