/*
 * Checks the scores that turn a solution into an on/off detection and a location quality.
 * detectionInstant rates one moment from significance and station count, ContinuousScore smooths
 * such ratings over time with separate on and off levels, and locationScoreParts rates seven
 * aspects that total() joins into one number up to 100. The expected values are written as
 * formulas, so they also document the scales and time constants, and a change to one of those has
 * to be made here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/hypo/tracker/continuous_score.h"
#include "services/hypo/tracker/hypo_scoring.h"

namespace varnek {
namespace {

// Finite, but so large that the exponentials underflow to 0 and the results reach exactly 1.
constexpr double kBoundless = 1e12;

TEST(DetectionInstant, GrowsWithSignificanceAndStations) {
    struct Case {
        double neff;
        double significance;
        double expected;
    };
    // Significance saturates on a scale of 18 and stations on a scale of 4, and the two factors
    // are multiplied. For 4 and 18 that is 0.632 * (0.4 + 0.6 * 0.632), about 0.493. Without
    // significance the result is 0, however many stations there are.
    const Case cases[] = {
        {0.0, 0.0, 0.0},
        {40.0, 0.0, 0.0},
        {kBoundless, -5.0, 0.0},
        {4.0, 18.0, (1 - std::exp(-1.0)) * (0.4 + 0.6 * (1 - std::exp(-1.0)))},
        {-3.0, 18.0, (1 - std::exp(-1.0)) * 0.4},  // no stations: the floor of 0.4
        {kBoundless, kBoundless, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.neff << " " << c.significance);
        EXPECT_NEAR(hypo_scoring::detectionInstant(c.neff, c.significance), c.expected, 1e-12);
    }
}

TEST(ContinuousScore, AStrongInstantSwitchesItOnAtOnce) {
    ContinuousScore score;
    // Smoothing alone would reach just 0.95 * (1 - e^-0.4), about 0.31; a strong instant lifts the
    // value straight to the on level instead.
    score.update(0.95, 1.0);
    EXPECT_TRUE(score.on);
    EXPECT_EQ(score.value, ContinuousScore::onLevel);

    // It decays slowly and goes off only below the off level.
    int updates = 0;
    double before = score.value;
    while (score.on) {
        before = score.value;
        score.update(0.0, 1.0);
        // Stops the loop should the score fail to go off.
        ASSERT_LT(++updates, 100);
    }
    // The last value that was still on lies at or above the off level, the next one below it. One
    // second of decay multiplies the value by e^(-1/12), about 0.92.
    EXPECT_GE(before, ContinuousScore::offLevel);
    EXPECT_LT(score.value, ContinuousScore::offLevel);
    EXPECT_NEAR(score.value, before * std::exp(-1.0 / 12), 1e-12);
    EXPECT_GT(updates, 5);

    score.reset();
    EXPECT_EQ(score.value, 0.0);
    EXPECT_FALSE(score.on);
}

TEST(ContinuousScore, AModerateInstantTurnsItOnOnlyOnceTheValueReachesTheOnLevel) {
    ContinuousScore score;
    score.update(0.6, 1.0);
    EXPECT_NEAR(score.value, 0.6 * (1 - std::exp(-1 / 2.5)), 1e-12);
    EXPECT_FALSE(score.on);
    score.update(0.6, 1.0);
    score.update(0.6, 1.0);
    EXPECT_FALSE(score.on);
    EXPECT_LT(score.value, ContinuousScore::onLevel);
    score.update(0.6, 1.0);
    EXPECT_TRUE(score.on);
    // Four steps towards the same target equal one step of 4 s: 0.6 * (1 - e^-1.6) is about 0.479.
    // After three it was 0.419, so the on level lies between the two.
    EXPECT_NEAR(score.value, 0.6 * (1 - std::exp(-4 / 2.5)), 1e-12);

    // The interval counts within 0.05..30 s.
    ContinuousScore clamped;
    clamped.update(0.5, 1000.0);
    // 1000 s counts as 30 s, and below an interval of 0 counts as 0.05 s, so the value still moves
    // a little.
    EXPECT_NEAR(clamped.value, 0.5 * (1 - std::exp(-30 / 2.5)), 1e-12);
    ContinuousScore tiny;
    tiny.update(0.5, 0.0);
    EXPECT_NEAR(tiny.value, 0.5 * (1 - std::exp(-0.05 / 2.5)), 1e-12);
}

TEST(LocationScoreParts, EachPartFollowsItsInput) {
    const LocationScoreParts best =
        hypo_scoring::locationScoreParts(kBoundless, 0.0, 0.0, 0.5, 0.0, kBoundless, 1.0);
    EXPECT_EQ(best.fitPart, 1.0);
    EXPECT_EQ(best.errorPart, 1.0);
    EXPECT_EQ(best.gapPart, 1.0);
    EXPECT_EQ(best.networkPart, 1.0);
    EXPECT_EQ(best.significancePart, 1.0);
    EXPECT_EQ(best.quietPart, 1.0);
    EXPECT_EQ(best.stabilityPart, 1.0);
    EXPECT_EQ(best.total(), 100.0);

    const LocationScoreParts mid =
        hypo_scoring::locationScoreParts(6.0, 360.0, 25.0, 3.0, 20.0, 25.0, 0.5);
    EXPECT_DOUBLE_EQ(mid.fitPart, 0.5);
    EXPECT_DOUBLE_EQ(mid.errorPart, 0.5);
    // A gap of the full 360 degrees keeps 0.35, so poor coverage alone does not wipe out the
    // score; 720 degrees below gives the same.
    EXPECT_DOUBLE_EQ(mid.gapPart, 0.35);
    EXPECT_DOUBLE_EQ(mid.networkPart, 1 - std::exp(-1.0));
    EXPECT_DOUBLE_EQ(mid.significancePart, 1 - std::exp(-1.0));
    EXPECT_DOUBLE_EQ(mid.quietPart, 0.5);
    EXPECT_DOUBLE_EQ(mid.stabilityPart, 0.5);

    // Negative sizes and counts are taken as none; out-of-range fractions are clamped.
    const LocationScoreParts odd =
        hypo_scoring::locationScoreParts(-2.0, 720.0, -10.0, -4.0, -30.0, -1.0, 7.0);
    EXPECT_EQ(odd.fitPart, 1.0);
    EXPECT_EQ(odd.errorPart, 1.0);
    EXPECT_DOUBLE_EQ(odd.gapPart, 0.35);
    EXPECT_EQ(odd.networkPart, 0.0);
    EXPECT_EQ(odd.significancePart, 0.0);
    EXPECT_EQ(odd.quietPart, 1.0);
    EXPECT_EQ(odd.stabilityPart, 1.0);
    EXPECT_EQ(hypo_scoring::locationScoreParts(0, 0, 0, 0, 60.0, 0, -1.0).quietPart, 0.0);
}

TEST(LocationScoreParts, TotalIsAWeightedGeometricMeanFromTwoToAHundred) {
    EXPECT_EQ((LocationScoreParts{1, 1, 1, 1, 1, 1, 1}.total()), 100.0);
    // Parts above 1 count as 1. The extra parentheses keep the commas of the braces from splitting
    // the macro's arguments.
    EXPECT_EQ((LocationScoreParts{2, 5, 1, 1, 9, 1, 1}.total()), 100.0);
    // Each part is raised to at least 0.02 first; otherwise a single zero would make the whole
    // product zero. With all seven at 0.02 the mean is 0.02, a total of 2.
    EXPECT_NEAR((LocationScoreParts{0, 0, 0, 0, 0, 0, 0}.total()), 2.0, 1e-12);
    EXPECT_NEAR((LocationScoreParts{-1, -5, 0, 0, -1, 0, 0}.total()), 2.0, 1e-12);
    // One poor part alone: its weight decides how hard it pulls.
    EXPECT_NEAR((LocationScoreParts{1, 0, 1, 1, 1, 1, 1}.total()), 100 * std::pow(0.02, 0.3), 1e-9);
    // The second part has weight 0.3, so at zero it pulls the total down to about 30.9. The sixth
    // has 0.05, so at one half it still leaves about 96.6.
    EXPECT_NEAR((LocationScoreParts{1, 1, 1, 1, 1, 0.5, 1}.total()), 100 * std::pow(0.5, 0.05),
                1e-9);
}

}  // namespace
}  // namespace varnek
