#include <gtest/gtest.h>

#include <QImage>

#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/products/moment_tensors/feed_moment_tensor_service.h"
#include "support/feed/standin_feed_session.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "support/task_failure.h"

namespace varnek {
namespace {

using testing::resultOf;
using testing::waitUntilReady;

// A longer limit, in milliseconds, for the waits on these two reads.
constexpr int kMomentStandinMs = 15'000;

// The real feed client reading the stand-in's moment-tensor catalogue and one beachball.
TEST(MomentTensorStandin, CatalogueAndABeachballThatDecodesAsAPng) {
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    FeedMomentTensorService moments(session.catalogFeed(), Clock::system());

    auto catalog = moments.fetch(false);
    // Started before the catalogue has been awaited, so the two reads are under way together on
    // one service.
    auto beachball = moments.fetchOfficialBeachball(860);
    ASSERT_TRUE(waitUntilReady(catalog, kMomentStandinMs) &&
                waitUntilReady(beachball, kMomentStandinMs));

    // The newest 200 of the GCMT quick-CMT file's 860 solutions, newest first.
    const QList<MomentTensorSolution> solutions = resultOf(catalog);
    ASSERT_EQ(solutions.size(), 200);
    const MomentTensorSolution& tonga = solutions.front();
    EXPECT_EQ(tonga.mtId, 860);
    EXPECT_EQ(tonga.eventUnid, QStringLiteral("C201909220732A"));
    EXPECT_EQ(tonga.catalog, QStringLiteral("GCMT"));
    // fullCount tells how many solutions the source holds, not how many were delivered, so it is
    // 860 beside a list of 200.
    EXPECT_EQ(tonga.fullCount, 860);
    EXPECT_EQ(tonga.mw, 5.63);
    EXPECT_EQ(tonga.strike1, 154.0);
    EXPECT_EQ(tonga.dip1, 34.0);
    EXPECT_EQ(tonga.rake1, 62.0);
    EXPECT_EQ(tonga.percentDc, 97.4);
    // Ids fall by one from 860, so the 200th entry is 860 - 199 = 661.
    EXPECT_EQ(solutions.back().mtId, 661);

    const QImage image = QImage::fromData(resultOf(beachball), "PNG");
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(200, 200));
}

}  // namespace
}  // namespace varnek
