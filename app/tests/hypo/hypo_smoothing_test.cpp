/*
 * Checks the two smoothers on hand-made series: Kf, a scalar filter that carries an estimate and
 * its variance from one update to the next, and QuadWindow, which keeps recent weighted samples
 * and fits a quadratic to them on request. Both take absolute times that must move forward between
 * samples. The expected numbers are worked out from the inputs, so a change to a limit or a weight
 * shows up as a failed value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "services/hypo/kf.h"
#include "services/hypo/quad_window.h"

namespace varnek::hypo_service_detail {
namespace {

// Times are this large on purpose: doubles near 1.8e9 are about 2.4e-7 apart, so a fit that
// squared raw times instead of differences would lose its accuracy.
constexpr double kSmoothingT0 = 1'765'800'000.0;

TEST(Kf, TheFirstMeasurementIsTakenAsItIs) {
    Kf filter(0.25);
    EXPECT_TRUE(std::isnan(filter.estimate));
    EXPECT_EQ(filter.update(12.5, 2.0, kSmoothingT0, 3.0), 12.5);
    EXPECT_EQ(filter.estimate, 12.5);
    // The variance starts as the square of the measurement's sigma, 2.0² = 4; the trust factor of
    // 3.0 plays no part because there is no estimate yet to fall from.
    EXPECT_EQ(filter.variance, 4.0);
    EXPECT_EQ(filter.lastT, kSmoothingT0);
}

TEST(Kf, AnOutlierMovesASettledEstimateFarLessThanAPlainStep) {
    Kf filter(0.25);
    for (int i = 0; i < 30; ++i) {
        filter.update(10.0, 1.0, kSmoothingT0 + i);
    }
    ASSERT_NEAR(filter.estimate, 10.0, 1e-9);
    // One second adds 0.25 to the variance. Settled, that makes the prior about 0.64, so an
    // undamped step towards 20 would be 0.64 / 1.64 × 10, about 3.9; the damped one is about 0.86.
    const double prior = filter.variance + 0.25;
    const double plainStep = prior / (prior + 1.0) * 10.0;

    const double moved = filter.update(20.0, 1.0, kSmoothingT0 + 30) - 10.0;
    EXPECT_GT(moved, 0.0);
    EXPECT_LT(moved, plainStep / 3);
    // Damped to the step of a measurement at the outlier limit, 3 sigma of the innovation.
    EXPECT_NEAR(moved, prior / (prior + 100.0 / (9 * (prior + 1.0))) * 10.0, 1e-9);
}

TEST(Kf, AFallingMeasurementCountsLessWithDownTrust) {
    Kf plain(0.0004);
    Kf wary(0.0004);
    for (Kf* filter : {&plain, &wary}) {
        filter->update(6.0, 0.3, kSmoothingT0);
        filter->update(6.0, 0.3, kSmoothingT0 + 1);
    }
    // The fall of 0.2 is well inside 3 sigma of the innovation (about 1.1), so outlier damping
    // stays out of it and only the trust factor separates the two filters.
    const double plainFall = 6.0 - plain.update(5.8, 0.3, kSmoothingT0 + 2);
    const double waryFall = 6.0 - wary.update(5.8, 0.3, kSmoothingT0 + 2, 3.0);
    EXPECT_GT(waryFall, 0.0);
    EXPECT_LT(waryFall, plainFall / 2);
    // A rise is not held back.
    Kf riseA(0.0004);
    Kf riseB(0.0004);
    riseA.update(6.0, 0.3, kSmoothingT0);
    riseB.update(6.0, 0.3, kSmoothingT0);
    EXPECT_EQ(riseA.update(6.2, 0.3, kSmoothingT0 + 1),
              riseB.update(6.2, 0.3, kSmoothingT0 + 1, 3.0));
}

TEST(QuadWindow, IgnoresRepeatedTimesAndNonFiniteValues) {
    QuadWindow window;
    window.add(kSmoothingT0, 1.0, 0.5);
    window.add(kSmoothingT0, 2.0, 0.5);
    window.add(kSmoothingT0 - 1, 2.0, 0.5);
    window.add(kSmoothingT0 + 1, std::numeric_limits<double>::quiet_NaN(), 0.5);
    window.add(kSmoothingT0 + 1, std::numeric_limits<double>::infinity(), 0.5);
    ASSERT_EQ(window.samples().size(), 1u);
    EXPECT_EQ(window.samples().front().value, 1.0);
    // A weight is one over sigma squared: 1 / 0.5² = 4.
    EXPECT_EQ(window.samples().front().weight, 4.0);
    // The weight of a tiny sigma is capped.
    window.add(kSmoothingT0 + 1, 1.0, 0.0);
    EXPECT_EQ(window.samples().back().weight, 1000.0);
}

TEST(QuadWindow, KeepsTwelveSeconds) {
    QuadWindow window;
    for (int i = 0; i <= 20; ++i) {
        window.add(kSmoothingT0 + i, i, 1.0);
    }
    // The newest sample is at second 20, and one exactly 12 s older is still kept: seconds 8 to 20
    // make 13 samples.
    EXPECT_EQ(window.samples().front().t, kSmoothingT0 + 8);
    EXPECT_EQ(window.samples().size(), 13u);
}

TEST(QuadWindow, FitsOnlyEnoughSamplesOverEnoughTime) {
    struct Case {
        const char* name;
        int samples;
        double spacingS;
        double sigma;
        double queryAfterLastS;
        bool fits;
    };
    // A fit needs five samples and 4 s, both limits included. The time runs from the first sample
    // to the time asked about, not to the last sample: 3.6 s fails, but asking 0.5 s later makes
    // it 4.1 s. A sigma of 1e4 gives weights of 1e-8, too small to solve with.
    const Case cases[] = {
        {"five samples over 3.6 s", 5, 0.9, 1.0, 0.0, false},
        {"the same, asked 0.5 s later", 5, 0.9, 1.0, 0.5, true},
        {"four samples over 9 s", 4, 3.0, 1.0, 0.0, false},
        {"five samples over 4 s", 5, 1.0, 1.0, 0.0, true},
        {"weights too small to determine", 5, 1.0, 1e4, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuadWindow window;
        for (int i = 0; i < c.samples; ++i) {
            window.add(kSmoothingT0 + i * c.spacingS, 3.0 + 0.1 * i, c.sigma);
        }
        const double last = kSmoothingT0 + (c.samples - 1) * c.spacingS;
        EXPECT_EQ(window.fit(last + c.queryAfterLastS).has_value(), c.fits);
    }
}

TEST(QuadWindow, RecoversAnExactQuadratic) {
    const auto f = [](double s) { return 1.0 + 0.5 * s - 0.02 * s * s; };
    QuadWindow window;
    for (int i = 0; i <= 10; ++i) {
        window.add(kSmoothingT0 + i, f(i), 0.2 + 0.1 * (i % 3));
    }
    // The last sample, a point inside the window and one 2.5 s beyond it. The uneven sigmas must
    // not matter, since an exact quadratic leaves no residual to weigh.
    for (const double at : {10.0, 6.0, 12.5}) {
        SCOPED_TRACE(at);
        const std::optional<QuadWindow::Fit> fit = window.fit(kSmoothingT0 + at);
        ASSERT_TRUE(fit.has_value());
        EXPECT_NEAR(fit->value, f(at), 1e-9);
        EXPECT_NEAR(fit->slope, 0.5 - 0.04 * at, 1e-9);
        EXPECT_NEAR(fit->rms, 0.0, 1e-9);
    }
    // A residual shows in the rms, weighted like the fit.
    window.add(kSmoothingT0 + 11, f(11) + 1.0, 0.2);
    const std::optional<QuadWindow::Fit> fit = window.fit(kSmoothingT0 + 11);
    ASSERT_TRUE(fit.has_value());
    EXPECT_GT(fit->rms, 0.05);
}

}  // namespace
}  // namespace varnek::hypo_service_detail
