#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/products/jshis/feed_jshis_ground_service.h"
#include "support/eventually.h"
#include "support/feed/standin_feed_session.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::resultOf;
using testing::waitUntilReady;

// The real feed client reads one position's scope from the stand-in.
TEST(JshisStandin, ReadsTheGroundValuesOfAPosition) {
    testing::StandinServer standin;
    testing::VirtualClock clock;
    // The scope writes each coordinate with six decimals, so 35.6812 is requested as 35.681200.
    // The record's time comes from the service's own clock, which makes it fresh on arrival.
    standin.setProducts({{"jshis.35.681200,139.767100",
                          {{"data",
                            {{"arv600", 1.42},
                             {"avs", 350.5},
                             {"arv", 1.31},
                             {"meshcode", "5339462711"},
                             {"at", clock.nowMs()}}}}}});
    testing::StandinFeedSession session(standin, Clock::system());
    QTemporaryDir dir;
    const QString cacheFile = dir.filePath(QStringLiteral("varnek_jshis_ground.json"));
    {
        FeedJshisGroundService service(session.catalogFeed(), clock, cacheFile);
        auto lookup = service.fetch(35.6812, 139.7671);
        ASSERT_TRUE(waitUntilReady(lookup));
        const GroundInfo info = resultOf(lookup);
        EXPECT_FALSE(info.negative);
        EXPECT_EQ(info.arv600, 1.42);
        EXPECT_EQ(info.avs, 350.5);
        EXPECT_EQ(info.arv, 1.31);
        EXPECT_EQ(info.meshcode, QStringLiteral("5339462711"));
        EXPECT_EQ(info.at, clock.nowMs());
        // The one write of the lookup, before the folder goes.
        EXPECT_TRUE(testing::eventually([&] { return QFile::exists(cacheFile); }));
        service.dispose();
    }
    EXPECT_TRUE(testing::eventually([&] { return session.feedsGone(); }))
        << "the service owns its feed";
}

}  // namespace
}  // namespace varnek
