/*
 * Feeds made-up frame timings to FrameStats and reads back the published rate, means, percentile
 * and jank count. Timings passed to onTimings reach the getters only at the next publication, so a
 * test enables the stats, hands in a batch, advances the virtual clock and then checks. The
 * frames' own start times are independent of that clock and decide which frames count as the last
 * second.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <limits>
#include <optional>
#include <vector>

#include "monitoring/frame_stats.h"
#include "support/log_capture.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

// A frame starting at startUs whose whole time is totalMs: a third build, then raster.
FrameTiming frame(qint64 startUs, double totalMs) {
    // Works in whole microseconds, and the division by three truncates: 10.4 ms gives 10,400 us, a
    // build of 3,466 us and a raster of 6,934 us.
    const auto totalUs = static_cast<qint64>(totalMs * 1000);
    return FrameTiming{.vsyncStartUs = startUs,
                       .buildStartUs = startUs,
                       .buildFinishUs = startUs + totalUs / 3,
                       .rasterStartUs = startUs + totalUs / 3,
                       .rasterFinishUs = startUs + totalUs};
}

class FrameStatsTest : public ::testing::Test {
protected:
    // The rate is read through the lambda at each call, so a test can change displayHz after
    // construction.
    FrameStatsTest() : stats(clock, [this] { return displayHz; }) {}

    // Feeds frames 10 ms apart with the given totals, then lets one publication run.
    void publishFrames(const std::vector<double>& totalsMs, qint64 firstStartUs = 5'000'000) {
        std::vector<FrameTiming> batch;
        for (std::size_t i = 0; i < totalsMs.size(); ++i) {
            // Frames may overlap, as a 30 ms frame does here; the window looks at where frames
            // start.
            batch.push_back(frame(firstStartUs + static_cast<qint64>(i) * 10'000, totalsMs[i]));
        }
        stats.onTimings(batch);
        clock.advance(FrameStats::kPublishIntervalMs);
    }

    testing::VirtualClock clock;
    // Declared before stats, as is the clock, so both exist when stats is built and outlive it.
    std::optional<double> displayHz = 60.0;
    FrameStats stats;
};

TEST_F(FrameStatsTest, StartsOffAndIgnoresTimingsUntilEnabled) {
    EXPECT_FALSE(stats.enabled());
    EXPECT_DOUBLE_EQ(stats.refreshHz(), 60);
    EXPECT_EQ(stats.rendererLabel(), QString());
    publishFrames({10, 20, 30});
    EXPECT_DOUBLE_EQ(stats.fps(), 0);

    int notifications = 0;
    QObject::connect(&stats, &FrameStats::changed, [&] { ++notifications; });
    stats.enable();
    stats.enable();
    EXPECT_TRUE(stats.enabled());
    // The second enable changes nothing and so does not notify.
    EXPECT_EQ(notifications, 1);
    clock.advance(FrameStats::kPublishIntervalMs);  // the earlier frames were not kept
    EXPECT_DOUBLE_EQ(stats.fps(), 0);
    // A publication notifies even when it has no frames to report.
    EXPECT_EQ(notifications, 2);
}

TEST_F(FrameStatsTest, PublishesMeansPercentileAndJankOverTheLastSecond) {
    displayHz = 144.0;  // budget 6.94 ms, janky above 10.42 ms
    stats.enable();
    publishFrames({10.5, 10.4, 4, 6});
    EXPECT_DOUBLE_EQ(stats.refreshHz(), 144);
    // The rate is the number of frames in the window, not one worked out from their 10 ms spacing.
    EXPECT_DOUBLE_EQ(stats.fps(), 4);
    // Only 10.5 exceeds the limit of one and a half budgets; 10.4 stays just under it.
    EXPECT_EQ(stats.jankCount(), 1);
    EXPECT_NEAR(stats.avgTotalMs(), (10.5 + 10.4 + 4 + 6) / 4, 1e-9);
    // The terms are the truncated microsecond values; exact thirds would miss the 1e-9 tolerance.
    EXPECT_NEAR(stats.avgBuildMs(), (3.5 + 3.466 + 1.333 + 2) / 4, 1e-9);
    EXPECT_NEAR(stats.avgRasterMs(), (7 + 6.934 + 2.667 + 4) / 4, 1e-9);
    // round(0.95 * 3) = 3: the largest of four.
    EXPECT_DOUBLE_EQ(stats.p95TotalMs(), 10.5);
}

// The percentile is the sorted value at index round(0.95 * (n - 1)), counted from zero. The first
// case comes in descending order, so it also needs the sorting.
TEST_F(FrameStatsTest, PercentileIndexRoundsHalfOfTheRankAwayFromZero) {
    struct Case {
        std::vector<double> totals;
        double p95;
    };
    const std::vector<Case> cases{
        {{20, 10}, 20},                            // round(0.95) = 1
        {{1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  // round(18.05) = 18: the second largest
          11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         19},
    };
    stats.enable();
    qint64 startUs = 5'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totals.size());
        // The stats are not reset between cases. The first starts at 7,000,000 and the second at
        // 9,000,000, so the first case's frames have left the window by then.
        startUs += 2'000'000;  // past the previous case's second
        publishFrames(c.totals, startUs);
        EXPECT_DOUBLE_EQ(stats.fps(), static_cast<double>(c.totals.size()));
        EXPECT_DOUBLE_EQ(stats.p95TotalMs(), c.p95);
    }
}

TEST_F(FrameStatsTest, WindowEndsOneSecondBeforeTheNewestFrameAndFreezesWhenIdle) {
    stats.enable();
    // The two 50 ms frames would show up in the mean: with the nearer one counted it would be 26.7
    // instead of 15.
    stats.onTimings(std::vector<FrameTiming>{frame(1'000'000, 50), frame(1'999'999, 50),
                                             frame(2'000'000, 10), frame(3'000'000, 20)});
    clock.advance(FrameStats::kPublishIntervalMs);
    // 1,999,999 lies before 3,000,000 - 1,000,000; 2,000,000 lies just inside.
    EXPECT_DOUBLE_EQ(stats.fps(), 2);
    EXPECT_DOUBLE_EQ(stats.avgTotalMs(), 15);

    // The window hangs on the newest frame, not on the clock, so later publications repeat the
    // same figures.
    clock.advance(2'000);  // no frame drawn for two seconds
    EXPECT_DOUBLE_EQ(stats.fps(), 2);
    EXPECT_DOUBLE_EQ(stats.avgTotalMs(), 15);
}

TEST_F(FrameStatsTest, OneFrameOnlySetsTheRateAndPrintsNothing) {
    stats.setLogToConsole(true);
    stats.enable();
    publishFrames({10, 30});
    testing::LogCapture log;
    // This start leaves the frames near 5,000,000 outside the window. The rate drops to 1, while
    // the mean of 20 and the percentile of 30 remain from the publication before.
    publishFrames({99}, 9'000'000);
    EXPECT_DOUBLE_EQ(stats.fps(), 1);
    EXPECT_DOUBLE_EQ(stats.avgTotalMs(), 20);
    EXPECT_DOUBLE_EQ(stats.p95TotalMs(), 30);
    EXPECT_TRUE(log.infos().isEmpty());
}

TEST_F(FrameStatsTest, StoresAtMostTheNewest480Timings) {
    stats.enable();
    std::vector<FrameTiming> batch;
    for (int i = 0; i < 500; ++i) {
        // 500 frames 1 ms apart span under half a second, so the window keeps them all and only
        // the storage limit drops any.
        batch.push_back(frame(5'000'000 + i * 1'000, i < 20 ? 100 : 1));
    }
    stats.onTimings(batch);
    clock.advance(FrameStats::kPublishIntervalMs);
    EXPECT_DOUBLE_EQ(stats.fps(), 480);
    EXPECT_DOUBLE_EQ(stats.avgTotalMs(), 1);  // the 20 slow frames were the oldest
}

TEST_F(FrameStatsTest, ConsoleLineAtMostOncePerSecond) {
    stats.setRendererLabel(QStringLiteral("Skia"));
    stats.setLogToConsole(true);
    stats.enable();
    stats.onTimings(std::vector<FrameTiming>{frame(1'000'000, 12), frame(1'010'000, 30)});
    testing::LogCapture log;
    clock.advance(3 * 1'000);  // twelve publications
    // Both frames stay in the window, so the three lines are equal. At 60 Hz the jank limit is 25
    // ms, which 30 passes and 12 does not; build is (4 + 10) / 2 and raster (8 + 20) / 2.
    const QString expected = QStringLiteral(
        "VKSTATS fps=2.0 hz=60.0 avg=21.00 build=7.00 raster=14.00 p95=30.00 jank=1");
    EXPECT_EQ(log.infos(), QStringList(3, expected));
}

TEST_F(FrameStatsTest, UnusableRefreshRatesKeepTheLastGoodOne) {
    // No rate, exactly 1, less than 1 and infinity are each refused, and the value stays at 60.
    for (const std::optional<double> unusable :
         {std::optional<double>{}, std::optional<double>{1.0}, std::optional<double>{0.5},
          std::optional<double>{std::numeric_limits<double>::infinity()}}) {
        displayHz = unusable;
        stats.enable();
        clock.advance(FrameStats::kPublishIntervalMs);
        EXPECT_DOUBLE_EQ(stats.refreshHz(), 60);
    }
    displayHz = 120.0;  // not read yet, so each publication asks again
    clock.advance(FrameStats::kPublishIntervalMs);
    EXPECT_DOUBLE_EQ(stats.refreshHz(), 120);
}

}  // namespace
}  // namespace varnek
