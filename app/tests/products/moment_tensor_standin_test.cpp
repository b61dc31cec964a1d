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

constexpr int kMomentStandinMs = 15'000;

// The real feed client reading the stand-in's moment-tensor catalogue and one beachball.
TEST(MomentTensorStandin, CatalogueAndABeachballThatDecodesAsAPng) {
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    FeedMomentTensorService moments(session.catalogFeed(), Clock::system());

    auto catalog = moments.fetch(false);
    auto beachball = moments.fetchOfficialBeachball(7001);
    ASSERT_TRUE(waitUntilReady(catalog, kMomentStandinMs) &&
                waitUntilReady(beachball, kMomentStandinMs));

    const QList<MomentTensorSolution> solutions = resultOf(catalog);
    ASSERT_EQ(solutions.size(), 3);
    EXPECT_EQ(solutions[0].mtId, 7001);
    EXPECT_EQ(solutions[0].strike1, 30.0);
    EXPECT_EQ(solutions[2].catalog, QStringLiteral("EMSC"));

    const QImage image = QImage::fromData(resultOf(beachball), "PNG");
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(96, 96));
}

}  // namespace
}  // namespace varnek
