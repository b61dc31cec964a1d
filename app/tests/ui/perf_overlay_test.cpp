/*
 * Feeds made-up frame timings into FrameStats under a virtual clock and checks what PerfOverlay
 * makes of the figures: the rate text, the headline colour, the lines in several languages and the
 * place of the painted card. publishFrames hands over a batch and then advances the clock by one
 * publish interval, after which PerfOverlay::card reads the new figures.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>
#include <vector>

#include "monitoring/frame_stats.h"
#include "support/interface_language.h"
#include "support/virtual_clock.h"
#include "ui/layout/perf_overlay.h"

namespace varnek {
namespace {

class PerfOverlayTest : public ::testing::Test {
protected:
    // The callback reads displayHz from the fixture when it is called. Both displayHz and the
    // clock are declared before stats, so they exist when stats is built.
    PerfOverlayTest() : stats(clock, [this] { return displayHz; }) { stats.enable(); }

    // Publishes `count` frames of totalMs within one second.
    void publishFrames(int count, double totalMs = 5) {
        // Frames start 10 ms apart, so up to 100 fit in one second. The time is split in half
        // between the two phases: a total of 30 ms shows as UI 15.0 and GPU 15.0.
        std::vector<FrameTiming> batch;
        const auto totalUs = static_cast<qint64>(totalMs * 1000);
        for (int i = 0; i < count; ++i) {
            const qint64 start = m_nextUs + i * 10'000;
            batch.push_back(
                {start, start, start + totalUs / 2, start + totalUs / 2, start + totalUs});
        }
        // Moves the next batch ten seconds on in frame time, so that its frames cannot overlap
        // those of this batch.
        m_nextUs += 10'000'000;
        stats.onTimings(batch);
        clock.advance(FrameStats::kPublishIntervalMs);
    }

    testing::InterfaceLanguage chinese{QStringLiteral("zh")};
    testing::VirtualClock clock;
    std::optional<double> displayHz = 60.0;
    FrameStats stats;

private:
    qint64 m_nextUs = 1'000'000;
};

TEST(PerfOverlayHz, WholeRatesWithoutDecimals) {
    // Rates are shown to one decimal, and a zero decimal is dropped: 59.97 rounds to 60.0 and
    // shows as 60, while 59.94 shows as 59.9. Zero, negative and non-finite rates all count as
    // unknown.
    const std::vector<std::pair<double, QString>> cases{
        {60, QStringLiteral("60 Hz")},
        {143.98, QStringLiteral("144 Hz")},
        {59.94, QStringLiteral("59.9 Hz")},
        {59.97, QStringLiteral("60 Hz")},
        {0, QStringLiteral("-- Hz")},
        {-60, QStringLiteral("-- Hz")},
        {std::numeric_limits<double>::quiet_NaN(), QStringLiteral("-- Hz")},
        {std::numeric_limits<double>::infinity(), QStringLiteral("-- Hz")},
    };
    for (const auto& [hz, text] : cases) {
        SCOPED_TRACE(hz);
        EXPECT_EQ(PerfOverlay::hzText(hz), text);
    }
}

TEST_F(PerfOverlayTest, HeadlineColourFollowsTheShareOfTheRefreshRate) {
    // At 60 Hz the limits are 90 % and 70 %: 54 of 60 is exactly 0.9 and 42 of 60 exactly 0.7.
    // Both limits still belong to the better colour, and one frame fewer drops to the next.
    const std::vector<std::pair<int, QColor>> cases{{54, QColor(0x7BE495)},
                                                    {53, QColor(0xFFC857)},
                                                    {42, QColor(0xFFC857)},
                                                    {41, QColor(0xFF6B6B)}};
    for (const auto& [frames, colour] : cases) {
        SCOPED_TRACE(frames);
        publishFrames(frames);
        EXPECT_EQ(PerfOverlay::card(stats).headlineColor, colour);
    }
}

TEST_F(PerfOverlayTest, LinesShowTheFiguresAndTheLabel) {
    PerfOverlay::Card card = PerfOverlay::card(stats);
    EXPECT_EQ(card.headline, QStringLiteral("0.0 FPS · 60 Hz"));  // nothing published yet
    EXPECT_EQ(card.headlineColor, QColor(0xFF6B6B));

    stats.setRendererLabel(QStringLiteral("Skia"));
    // The language object created last takes effect, over the fixture's Chinese. It must stay in
    // scope while the card is built.
    testing::InterfaceLanguage japanese(QStringLiteral("ja"));
    publishFrames(3, 30);  // 30 ms totals: all three janky at 60 Hz
    card = PerfOverlay::card(stats);
    EXPECT_EQ(card.headline, QStringLiteral("Skia · 3.0 FPS · 60 Hz"));
    EXPECT_EQ(card.detail, QStringLiteral("30.0 ms  UI 15.0 / GPU 15.0 · P95 30.0 · コマ落ち 3"));
    testing::InterfaceLanguage english(QStringLiteral("en"));
    EXPECT_TRUE(PerfOverlay::card(stats).detail.endsWith(QStringLiteral(" · 3 janky frames")));
}

TEST_F(PerfOverlayTest, CardSitsTopRightOverATransparentRest) {
    PerfOverlay overlay(stats);
    overlay.resize(400, 200);
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The card sits in the top-right corner, 8 from both edges, over a transparent rest.
    publishFrames(60);
    QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before its alpha can be checked.
    image.fill(Qt::transparent);
    // Passing only DrawChildren leaves out the default window background, which would otherwise
    // cover the parts expected to stay transparent.
    overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(image.pixel(10, 190)), 0);
    // A point 12 pixels from both edges lies inside the card. The next two points, 4 pixels from
    // one edge, fall into the 8 pixel margin.
    EXPECT_GT(qAlpha(image.pixel(400 - 12, 12)), 0);
    EXPECT_EQ(qAlpha(image.pixel(400 - 4, 12)), 0);
    EXPECT_EQ(qAlpha(image.pixel(400 - 12, 4)), 0);
}

}  // namespace
}  // namespace varnek
