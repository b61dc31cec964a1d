#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include "clock/clock.h"
#include "map/tiles/tile_sources.h"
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

// Applies to each wait separately, in milliseconds.
constexpr int kTyphoonStandinMs = 15'000;

// The typhoon page's products through the real feed client, from the stand-in's files built
// from the public best tracks.
TEST(TyphoonStandin, ActiveTracksWithTheirRadiiAndCloudImage) {
    testing::StandinServer standin;
    testing::StandinFeedSession session(standin, Clock::system());
    TyphoonService typhoons(session.catalogFeed());
    WeatherOverlayService weather(session.catalogFeed());

    // Starting the five reads together also checks that a plain and a refreshing read of the same
    // list can run at once.
    auto active = typhoons.fetchActive(false);
    auto refreshed = typhoons.fetchActive(true);
    auto track = typhoons.fetchTyphoon(QStringLiteral("2025EP"), false);
    auto cloud = weather.zjCloud(false);
    auto rain = weather.rainViewer(false);
    ASSERT_TRUE(waitUntilReady(rain, kTyphoonStandinMs));
    ASSERT_TRUE(
        waitUntilReady(active, kTyphoonStandinMs) && waitUntilReady(refreshed, kTyphoonStandinMs) &&
        waitUntilReady(track, kTyphoonStandinMs) && waitUntilReady(cloud, kTyphoonStandinMs));

    const std::optional<QList<TyphoonBrief>> briefs = resultOf(active);
    ASSERT_TRUE(briefs);
    ASSERT_EQ(briefs->size(), 3);
    EXPECT_EQ(briefs->front().id, QStringLiteral("2025EP"));
    EXPECT_EQ(briefs->front().name, QStringLiteral("KIKO"));
    EXPECT_TRUE(briefs->front().isActive);
    const std::optional<QList<TyphoonBrief>> fresh = resultOf(refreshed);
    ASSERT_TRUE(fresh) << "a refresh is served from the scope's own product";
    EXPECT_EQ(fresh->size(), 3);

    const std::optional<Typhoon> typhoon = resultOf(track);
    ASSERT_TRUE(typhoon);
    EXPECT_EQ(typhoon->name, QStringLiteral("KIKO"));
    ASSERT_EQ(typhoon->points.size(), 111);
    // Finds the first point that has the three optional radius lists. The check against cend()
    // must come before the iterator is used.
    const auto withAllRadii =
        std::find_if(typhoon->points.cbegin(), typhoon->points.cend(),
                     [](const TyphoonPoint& p) { return p.radius7 && p.radius10 && p.radius12; });
    ASSERT_NE(withAllRadii, typhoon->points.cend());
    // Compares the widest reach of each: the 7 radii must extend farther than the 12 radii.
    EXPECT_GT(withAllRadii->radius7->max(), withAllRadii->radius12->max());
    ASSERT_FALSE(withAllRadii->forecasts.isEmpty());
    EXPECT_EQ(withAllRadii->forecasts.front().agency, QStringLiteral("美国"));

    const std::optional<WxFrames> frames = resultOf(cloud);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->frames.size(), 1);
    ASSERT_TRUE(frames->frames.front().images);
    const WxImage& image = frames->frames.front().images->front();
    EXPECT_EQ(QImage::fromData(image.bytes).size(), QSize(480, 360)) << "the decoded picture reads";
    // The frame's time moves with the real clock, so its age is checked instead of a fixed date:
    // more than 0 and at most 7'200'000 ms.
    const qint64 ageMs =
        QDateTime::currentMSecsSinceEpoch() - frames->frames.front().time.toMSecsSinceEpoch();
    EXPECT_TRUE(ageMs > 0 && ageMs <= 2 * 3'600'000) << "served an hour or two old: " << ageMs;
    EXPECT_EQ(image.east, 160.0);
    EXPECT_EQ(frames->attribution, QStringLiteral("浙江省水利厅"));

    // Tile frames ten minutes apart, named by their times in the radar source's pattern.
    const std::optional<WxFrames> radar = resultOf(rain);
    ASSERT_TRUE(radar);
    ASSERT_EQ(radar->frames.size(), 24);
    // The radar host is the one field set here, and it is enough for weatherTile to resolve these
    // sources.
    const TileHosts hosts{.radar = QStringLiteral("radar.example")};
    for (qsizetype i = 0; i < radar->frames.size(); ++i) {
        const WxFrame& frame = radar->frames[i];
        ASSERT_TRUE(frame.tileSource);
        EXPECT_TRUE(tile_sources::weatherTile(hosts, *frame.tileSource))
            << frame.tileSource->toStdString();
        // The source name holds the frame's time in seconds, not milliseconds.
        EXPECT_TRUE(frame.tileSource->contains(QString::number(frame.time.toSecsSinceEpoch())));
        // The first frame has no predecessor, so 24 frames give 23 gaps. secsTo is signed, so this
        // also proves that the frames run from oldest to newest: newest first would give -600.
        if (i > 0) {
            EXPECT_EQ(radar->frames[i - 1].time.secsTo(frame.time), 600);
        }
    }
}

}  // namespace
}  // namespace varnek
