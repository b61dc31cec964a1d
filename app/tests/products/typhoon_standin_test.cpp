#include <gtest/gtest.h>

#include <QImage>

#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/products/typhoon/typhoon_service.h"
#include "services/products/weather/weather_overlay_service.h"
#include "support/feed/standin_feed_session.h"
#include "support/qt_printers.h"
#include "support/servers/standin_server.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::resultOf;
using testing::waitUntilReady;

constexpr int kTyphoonStandinMs = 15'000;

// The typhoon page's products through the real feed client, from the stand-in's own files.
TEST(TyphoonStandin, ActiveTrackAndCloudImage) {
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    TyphoonService typhoons(session.catalogFeed());
    WeatherOverlayService weather(session.catalogFeed());

    auto active = typhoons.fetchActive(false);
    auto track = typhoons.fetchTyphoon(QStringLiteral("202411"), false);
    auto cloud = weather.zjCloud(false);
    ASSERT_TRUE(waitUntilReady(active, kTyphoonStandinMs) &&
                waitUntilReady(track, kTyphoonStandinMs) &&
                waitUntilReady(cloud, kTyphoonStandinMs));

    const std::optional<QList<TyphoonBrief>> briefs = resultOf(active);
    ASSERT_TRUE(briefs);
    ASSERT_EQ(briefs->size(), 1);
    EXPECT_EQ(briefs->front().id, QStringLiteral("202411"));

    const std::optional<Typhoon> typhoon = resultOf(track);
    ASSERT_TRUE(typhoon);
    EXPECT_EQ(typhoon->enName, QStringLiteral("Bebinca"));
    ASSERT_EQ(typhoon->points.size(), 4);
    EXPECT_EQ(typhoon->latest().grade, TyphoonGrade::sty);
    ASSERT_EQ(typhoon->latest().forecasts.size(), 2);
    EXPECT_EQ(typhoon->latest().forecasts[0].points.size(), 2);
    ASSERT_TRUE(typhoon->latest().radius12);
    EXPECT_EQ(typhoon->latest().radius12->ne, 40);
    EXPECT_EQ(typhoon->landings.size(), 1);

    const std::optional<WxFrames> frames = resultOf(cloud);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->frames.size(), 1);
    ASSERT_TRUE(frames->frames.front().images);
    const WxImage& image = frames->frames.front().images->front();
    EXPECT_EQ(QImage::fromData(image.bytes).size(), QSize(4, 4)) << "the decoded picture reads";
    EXPECT_EQ(image.east, 160.0);
    EXPECT_EQ(frames->attribution, QStringLiteral("浙江省水利厅"));
}

}  // namespace
}  // namespace varnek
