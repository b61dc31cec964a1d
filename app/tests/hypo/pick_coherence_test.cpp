/*
 * Checks the score that tells how far neighbouring stations support a pick. The expected values
 * all follow one form, (0.6 + for) / (for + against + 1.2), where neighbours add to `for` or
 * `against` by their state, their sums, their distance and the time since the pick. The helpers
 * build a neighbour's view by hand, so no tracker is needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "services/hypo/estimator/pick_attention.h"
#include "services/hypo/tracker/station_track.h"

namespace varnek {
namespace {

using Neighbours = std::vector<std::pair<StationTrackView, double>>;

constexpr double kPickOnset = 1'765'800'000.0;

StationTrackView quietNeighbour(double cusum = 0.0) {
    // The NaN onset marks that there is none; the onset error is filled in but has no onset to
    // belong to.
    return {.cusum = cusum, .triggered = false, .onsetT = std::nan(""), .onsetErrS = 1.0};
}

StationTrackView triggeredNeighbour(double onsetT, double peakCusum) {
    return {.cusum = peakCusum,
            .triggered = true,
            .onsetT = onsetT,
            .onsetErrS = 1.0,
            .peakCusum = peakCusum};
}

TEST(PickCoherence, WithoutNeighboursItIsOneHalf) {
    // With nothing for or against, the fixed terms alone give 0.6 / 1.2.
    EXPECT_EQ(pick_attention::coherenceOf({}, kPickOnset + 30, kPickOnset, 1.0), 0.5);
}

TEST(PickCoherence, AQuietNeighbourSpeaksAgainstThePickOnceTheWaveIsOverdue) {
    // The wave needs 20 / 5 + 4 = 8 s to the neighbour 20 km away.
    struct Case {
        double ageS;
        double low;
        double high;
    };
    // What a silent neighbour adds against the pick grows with age: almost 0 at first, 0.5 when
    // the wave is due at 8 s (0.6 / 1.7 = 0.353), and nearly 1 long after (0.6 / 2.2 = 0.273). It
    // only approaches 1, hence the small margin above the last value.
    const Case cases[] = {
        {0.0, 0.49, 0.5},  // fresh pick: just under one half
        {8.0, 0.6 / 1.7, 0.6 / 1.7},
        {120.0, 0.6 / 2.2, 0.6 / 2.2 + 1e-12},
    };
    const Neighbours neighbours{{quietNeighbour(), 20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageS);
        const double coherence =
            pick_attention::coherenceOf(neighbours, kPickOnset + c.ageS, kPickOnset, 1.0);
        EXPECT_GE(coherence, c.low);
        EXPECT_LE(coherence, c.high);
        EXPECT_LT(coherence, 0.5);
    }
    // A neighbour whose own sum is already running hardly counts against the pick, and half
    // counts for it.
    const double rising = pick_attention::coherenceOf(Neighbours{{quietNeighbour(30.0), 20.0}},
                                                      kPickOnset + 120, kPickOnset, 1.0);
    // A sum of 30 gives nearly the full half, and e^-20 against is next to nothing, so the score
    // is about 1.1 / 1.7 = 0.65, above one half although the neighbour has not triggered.
    const double forIt = 0.5 * (1 - std::exp(-30.0 / 4));
    EXPECT_NEAR(rising, (0.6 + forIt) / (forIt + std::exp(-30.0 / 1.5) + 1.2), 1e-12);
}

TEST(PickCoherence, ATriggeredNeighbourAgreesByOnsetAndStrength) {
    struct Case {
        const char* name;
        StationTrackView view;
        double agreement;  // what it adds to the total, within 1e-12
    };
    // Strength is (1 - e^(-peak / 4)) / 0.5, capped at 1: a peak of 3 gives 1.06 and so counts in
    // full, as 20 does, while 1 gives 0.44. Distance in time then scales it by e^(-u² / 2), which
    // is 0.68 for 7.5 s.
    const Case cases[] = {
        {"same onset, peak sum 3", triggeredNeighbour(kPickOnset, 3.0), 1.0},
        {"same onset, peak sum 20", triggeredNeighbour(kPickOnset, 20.0), 1.0},
        {"same onset, peak sum 1", triggeredNeighbour(kPickOnset, 1.0),
         (1 - std::exp(-0.25)) / 0.5},
        // u = 7.5 / (20 / 4 + 1.5 + 1 + 1) = 7.5 / 8.5
        {"7.5 s apart", triggeredNeighbour(kPickOnset + 7.5, 3.0),
         std::exp(-std::pow(7.5 / 8.5, 2) / 2)},
        // Triggered without an onset is taken as quiet: 0.5 × (1 - e^-3 / 4) for, and
        // (long overdue) e^-3 / 1.5 against.
        {"no onset", triggeredNeighbour(std::nan(""), 3.0), std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double coherence = pick_attention::coherenceOf(Neighbours{{c.view, 20.0}},
                                                             kPickOnset + 120, kPickOnset, 1.0);
        // NaN marks the case that adds to both sides and so cannot be written as one agreement:
        // 0.264 for and 0.135 against give about 0.54.
        if (std::isnan(c.agreement)) {
            const double t = 0.5 * (1 - std::exp(-3.0 / 4));
            const double s = std::exp(-3.0 / 1.5);
            EXPECT_NEAR(coherence, (0.6 + t) / (t + s + 1.2), 1e-9);
            continue;
        }
        EXPECT_NEAR(coherence, (0.6 + c.agreement) / (c.agreement + 1.2), 1e-12);
    }
}

TEST(PickCoherence, StaysWithinZeroAndOne) {
    Neighbours quiet(50, {quietNeighbour(), 5.0});
    Neighbours agreeing(50, {triggeredNeighbour(kPickOnset, 30.0), 5.0});
    // Fifty silent neighbours give about 0.6 / 51.2 = 0.012 and fifty agreeing ones 50.6 / 51.2 =
    // 0.988: the fixed terms keep the score off both ends.
    const double low = pick_attention::coherenceOf(quiet, kPickOnset + 600, kPickOnset, 0.5);
    const double high = pick_attention::coherenceOf(agreeing, kPickOnset + 600, kPickOnset, 0.5);
    EXPECT_GT(low, 0.0);
    EXPECT_LT(low, 0.02);
    EXPECT_LT(high, 1.0);
    EXPECT_GT(high, 0.95);
}

}  // namespace
}  // namespace varnek
