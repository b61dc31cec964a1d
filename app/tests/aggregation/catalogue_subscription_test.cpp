#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <stdexcept>

#include "services/aggregation/catalogue_subscription.h"
#include "services/feed/catalog_update.h"
#include "support/feed/scripted_catalog_feed.h"
#include "support/log_capture.h"

namespace varnek {
namespace {

CatalogUpdate statusOf(const QString& source) {
    return CatalogUpdate{.source = source, .status = QStringLiteral("unavailable")};
}

// An update the aggregation cannot apply (a throw from the native core, say) must not end
// the earthquake feed: it is logged and skipped, and the updates after it arrive.
TEST(CatalogueSubscription, AnUpdateWhoseHandlerThrowsIsSkippedAndTheStreamGoesOn) {
    auto feed = std::make_shared<testing::ScriptedCatalogFeed>();
    QStringList applied;
    const testing::LogCapture log;
    CatalogueSubscription subscription(feed, [&applied](const CatalogUpdate& update) {
        if (update.source == QStringLiteral("bad")) {
            throw std::runtime_error("the core refused the list");
        }
        applied << update.source;
    });

    feed->push(statusOf(QStringLiteral("usgs")));
    feed->push(statusOf(QStringLiteral("bad")));
    feed->push(statusOf(QStringLiteral("emsc")));

    EXPECT_EQ(applied, (QStringList{"usgs", "emsc"}));
    EXPECT_TRUE(feed->isListening());
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().front().contains(QStringLiteral("the core refused the list")))
        << log.warnings().front().toStdString();
    feed->dispose();
}

}  // namespace
}  // namespace varnek
