/*
 * Checks the intensity estimator from two sides: its filter against a gain formula in the
 * frequency domain, and its running state against values worked out here. addSample answers the
 * filtered amplitude, and feed collects these so that a test can sort them and compare with the
 * estimator's own threshold. The raw peak takes a separate path through noteRawAcceleration and
 * takePga. Filter memory and held amplitudes carry over between calls, so tests that feed samples
 * begin with a new estimator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "services/local_station/realtime_shindo_estimator.h"

namespace varnek {
namespace {

constexpr double kRateHz = RealtimeShindoEstimator::kSampleRateHz;

// The gain of JMA's frequency-domain intensity filter at f Hz: period effect, high cut and
// low cut.
double jmaFilterGain(double f) {
    const double y = f / 10;
    const double y2 = y * y;
    const double highCut = 1 + 0.694 * y2 + 0.241 * std::pow(y2, 2) + 0.0557 * std::pow(y2, 3) +
                           0.009664 * std::pow(y2, 4) + 0.00134 * std::pow(y2, 5) +
                           0.000155 * std::pow(y2, 6);
    // f must be above zero, since the period effect divides by it. At 0.5 Hz the period effect is
    // 1.414 and the low cut sqrt(1 - 1/e), about 0.795, which makes a gain of about 1.12.
    return std::sqrt(1 / f) / std::sqrt(highCut) * std::sqrt(1 - std::exp(-std::pow(f / 0.5, 3)));
}

// The gain of the six sections times 1.262 at f Hz, on the unit circle.
double sectionsGain(double f) {
    const std::complex<double> zInverse = std::polar(1.0, -2 * std::numbers::pi * f / kRateHz);
    std::complex<double> response = 1.262;
    for (const BiquadCoefficients& c : RealTimeShindoFilter::coefficients(kRateHz)) {
        response *= (c.b0 + c.b1 * zInverse + c.b2 * zInverse * zInverse) /
                    (c.a0 + c.a1 * zInverse + c.a2 * zInverse * zInverse);
    }
    return std::abs(response);
}

// Feeds seconds of north-only input and answers every filtered amplitude.
std::vector<double> feed(RealtimeShindoEstimator& estimator, double seconds,
                         const std::function<double(double)>& north) {
    std::vector<double> amplitudes;
    const int steps = static_cast<int>(std::lround(seconds * kRateHz));
    for (int i = 0; i < steps; ++i) {
        // Time starts at 0 in each call while the estimator keeps its state, so a caller feeding
        // in pieces shifts t itself.
        amplitudes.push_back(estimator.addSample(north(i / kRateHz), 0, 0));
    }
    return amplitudes;
}

TEST(RealtimeShindoFilter, FollowsJmasFilterWithinThreePerCent) {
    for (double f : {0.2, 0.5, 1.0, 2.0, 5.0, 10.0}) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(sectionsGain(f) / jmaFilterGain(f), 1.0, 0.03);
    }
}

TEST(RealtimeShindoEstimator, A100GalSineGivesJmasIntensityForItsFrequency) {
    struct Case {
        double hz;
        double shindo;
    };
    // At 0.5 Hz the gain of about 1.12 turns 100 gal into 112, and 2 * log10(112) + 0.94 is 5.04,
    // cut to 5.0. Thirty seconds outlast the 1020 held amplitudes, so the filter's start-up is no
    // longer among them.
    for (const Case c : {Case{0.5, 5.0}, Case{1.0, 4.9}, Case{2.0, 4.6}, Case{5.0, 4.1}}) {
        SCOPED_TRACE(c.hz);
        RealtimeShindoEstimator estimator;
        feed(estimator, 30,
             [&c](double t) { return 100 * std::sin(2 * std::numbers::pi * c.hz * t); });
        EXPECT_DOUBLE_EQ(estimator.currentShindo(), c.shindo);
    }
}

TEST(RealtimeShindoEstimator, AccelerationToShindoRoundsThenCuts) {
    // The acceleration whose unrounded intensity is v.
    const auto forValue = [](double v) { return std::pow(10.0, (v - 0.94) / 2); };
    struct Case {
        const char* what;
        double acceleration;
        double shindo;
    };
    // Zero, negative and non-finite input gives the floor of -3, and 1e12, unrounded 24.94, stops
    // at 8. Rounding 3.456 straight to one decimal would give 3.5, and flooring -0.27 would give
    // -0.3, so these two cases pin down both steps.
    const Case cases[] = {
        {"zero", 0, -3},
        {"negative", -1, -3},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), -3},
        {"infinite", std::numeric_limits<double>::infinity(), -3},
        {"1 gal", 1, 0.9},
        {"100 gal", 100, 4.9},
        {"1000 gal", 1000, 6.9},
        {"3.456 rounds to 3.46, then cuts to 3.4", forValue(3.456), 3.4},
        {"-0.27 rounds to -0.27, then cuts towards zero", forValue(-0.27), -0.2},
        {"far above the scale", 1e12, 8},
        {"far below the scale", 1e-12, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(RealtimeShindoEstimator::accelerationToShindo(c.acceleration), c.shindo);
    }
}

TEST(RealtimeShindoEstimator, TheThresholdIsThe30thLargestOfTheLast1020Amplitudes) {
    RealtimeShindoEstimator estimator;
    EXPECT_EQ(estimator.currentThresholdAcceleration(), 0) << "nothing held";
    EXPECT_EQ(estimator.currentShindo(), -3);

    // A chirp, so that amplitudes keep changing and their order is not that of time.
    const auto chirp = [](double t) {
        // The frequency is the derivative of the phase, 0.3 + 0.8 t Hz, so it climbs from 0.3 Hz
        // to about 12.5 Hz over the 15.3 seconds fed.
        return 40 * std::sin(2 * std::numbers::pi * (0.3 + 0.4 * t) * t);
    };
    std::vector<double> held = feed(estimator, 0.2, chirp);
    ASSERT_EQ(held.size(), 20u);
    EXPECT_EQ(estimator.currentThresholdAcceleration(), *std::min_element(held.begin(), held.end()))
        << "fewer than 30: the smallest";

    const std::vector<double> more = feed(estimator, 0.1, [&](double t) { return chirp(t + 0.2); });
    held.insert(held.end(), more.begin(), more.end());
    ASSERT_EQ(held.size(), 30u);
    EXPECT_EQ(estimator.currentThresholdAcceleration(), *std::min_element(held.begin(), held.end()))
        << "exactly 30: the smallest";

    const std::vector<double> rest = feed(estimator, 15, [&](double t) { return chirp(t + 0.3); });
    held.insert(held.end(), rest.begin(), rest.end());
    // Of the 1530 amplitudes fed, the oldest 510 have left the ring. The comparison can be exact
    // because the threshold is one of the held values, not an interpolation.
    std::vector<double> window(held.end() - RealtimeShindoEstimator::kCapacity, held.end());
    std::sort(window.begin(), window.end(), std::greater<>());
    EXPECT_EQ(estimator.currentThresholdAcceleration(), window[29])
        << "a full ring: the 30th largest of its 1020";
    EXPECT_EQ(estimator.currentShindo(), RealtimeShindoEstimator::accelerationToShindo(window[29]));
}

// The peak is taken over vector lengths: 5, 1 and about 2.83. Combining the largest value of each
// axis would give sqrt(29), about 5.39.
TEST(RealtimeShindoEstimator, TakePgaAnswersThePeakRawVectorOnce) {
    RealtimeShindoEstimator estimator;
    estimator.noteRawAcceleration(3, 4, 0);
    estimator.noteRawAcceleration(1, 0, 0);
    estimator.noteRawAcceleration(0, -2, 2);
    EXPECT_DOUBLE_EQ(estimator.takePga(), 5);
    EXPECT_EQ(estimator.takePga(), 0) << "taken: it starts over";
}

TEST(RealtimeShindoEstimator, AConstantAccelerationDiesOut) {
    RealtimeShindoEstimator estimator;
    double last = 0;
    // The jump from rest to a constant excites the filter at first; 3000 samples let that decay
    // and push it out of the 1020 amplitudes behind the intensity.
    for (int i = 0; i < 30 * 100; ++i) {
        last = estimator.addSample(50, -20, 980);
    }
    EXPECT_LT(last, 1e-6);
    EXPECT_EQ(estimator.currentShindo(), -3);
}

}  // namespace
}  // namespace varnek
