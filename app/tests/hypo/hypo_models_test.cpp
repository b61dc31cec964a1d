/*
 * Checks three parts of the earthquake estimator against fixed numbers: an amplitude law with its
 * inverse, bearings with the largest gap between them, and the weights given to picks. The
 * amplitude tests begin with worked values, then run the law forwards and back, so a change to the
 * law has to keep magnitudeFrom in step with intensity. The weight tests compare two weights as a
 * ratio, where the scaling to an average of one cancels, and then push the inputs until the bounds
 * take hold. The tests share small helpers but no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "services/hypo/estimator/amplitude_model.h"
#include "services/hypo/estimator/azimuth.h"
#include "services/hypo/estimator/pick_attention.h"

namespace varnek::hypo_models_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(AmplitudeModel, WorkedNumbers) {
    // By hand: 0.58 * 6 + 0.038 - 1.29 - log10(30 + 2.8) - 0.06 = 0.6521, with 2.8 being 0.0028 *
    // 10^3. No small-magnitude correction enters at 6.0.
    EXPECT_NEAR(AmplitudeModel::log10Pgv(6.0, 30.0, 10.0), 0.6521, 5e-5);
    EXPECT_NEAR(AmplitudeModel::intensity(6.0, 30.0, 10.0), 4.20, 5e-3);
    // 2 km counts as 3 km. Without its correction the law gives 1.0526 here; the expected value is
    // 0.0704 lower, which is 0.11 * (5.8 - 5.0)^2.
    EXPECT_NEAR(AmplitudeModel::log10Pgv(5.0, 2.0, 10.0), 0.9822, 5e-5);

    struct Case {
        double intensity, distanceKm, depthKm, magnitude;
    };
    for (const Case& c : {Case{4.0, 30.0, 10.0, 5.784}, Case{5.0, 50.0, 20.0, 7.284},
                          Case{3.0, 20.0, 10.0, 4.659}}) {
        SCOPED_TRACE(c.intensity);
        EXPECT_NEAR(AmplitudeModel::magnitudeFrom(c.intensity, c.distanceKm, c.depthKm),
                    c.magnitude, 5e-4);
    }
}

TEST(AmplitudeModel, NearestDistanceAndSmallMagnitudeCorrection) {
    // Distances below 3 km, negative ones included, are raised to 3 km before the law is applied,
    // so the results match exactly and need no tolerance.
    for (const double distance : {0.0, 1.0, 2.9, -5.0}) {
        EXPECT_EQ(AmplitudeModel::log10Pgv(5.0, distance, 10.0),
                  AmplitudeModel::log10Pgv(5.0, 3.0, 10.0));
    }
    // A NaN distance must not be turned into 3 km. If std::max does the raising, the order of its
    // arguments decides this, since it returns the first one when the comparison fails.
    EXPECT_TRUE(std::isnan(AmplitudeModel::log10Pgv(5.0, kNaN, 10.0)));
    // The law without its correction, at 50 km and 20 km depth.
    const auto uncorrected = [](double m) {
        return 0.58 * m + 0.0038 * 20.0 - 1.29 - std::log10(50.0 + 0.0028 * std::pow(10, 0.5 * m)) -
               0.002 * 50.0;
    };
    // 5.8 is the upper end of the correction, which has already faded to zero there; one magnitude
    // lower it takes off 0.11.
    EXPECT_NEAR(AmplitudeModel::log10Pgv(5.8, 50.0, 20.0) - uncorrected(5.8), 0.0, 1e-12);
    EXPECT_NEAR(AmplitudeModel::log10Pgv(7.0, 50.0, 20.0) - uncorrected(7.0), 0.0, 1e-12);
    EXPECT_NEAR(AmplitudeModel::log10Pgv(4.8, 50.0, 20.0) - uncorrected(4.8), -0.11, 1e-12);
}

// The inverse is unique because the law rises with magnitude throughout: the logarithm can take
// back at most 0.5 of the slope of 0.58.
TEST(AmplitudeModel, MagnitudeFromInvertsTheLawWithinItsRange) {
    for (const double magnitude : {2.0, 3.5, 5.0, 6.5, 8.0}) {
        for (const double distance : {5.0, 40.0, 200.0}) {
            const double intensity = AmplitudeModel::intensity(magnitude, distance, 20.0);
            EXPECT_NEAR(AmplitudeModel::magnitudeFrom(intensity, distance, 20.0), magnitude, 1e-3)
                << magnitude << " at " << distance << " km";
        }
    }
    // Intensities out of reach end exactly at the limits of the search, 9.3 and 0.5, while a NaN
    // intensity or distance gives the fixed magnitude 4.0 instead of spreading.
    EXPECT_EQ(AmplitudeModel::magnitudeFrom(12.0, 10.0, 10.0), 9.3);
    EXPECT_EQ(AmplitudeModel::magnitudeFrom(-12.0, 10.0, 10.0), 0.5);
    EXPECT_EQ(AmplitudeModel::magnitudeFrom(kNaN, 10.0, 10.0), 4.0);
    EXPECT_EQ(AmplitudeModel::magnitudeFrom(3.0, kNaN, 10.0), 4.0);
}

// A point 0.05 degrees from the equator's origin on a bearing.
LatLng towards(double bearingDeg) {
    // At the equator a degree of longitude is about as long as one of latitude, so plain cosine
    // and sine give the bearing: towards(90) lies due east. The tiny offset keeps the error well
    // below the 0.01 degrees allowed later.
    const double rad = bearingDeg * std::numbers::pi / 180.0;
    return {0.05 * std::cos(rad), 0.05 * std::sin(rad)};
}

TEST(Azimuth, BearingsAndLargestGaps) {
    EXPECT_NEAR(azimuth::bearingDeg(0, 0, 0, 1), 90.0, 1e-9);
    // West comes out as 270 and not -90: bearings run from 0 up to 360, which the gap search can
    // then sort.
    EXPECT_NEAR(azimuth::bearingDeg(0, 0, 0, -1), 270.0, 1e-9);
    EXPECT_EQ(azimuth::bearingDeg(0, 0, 1, 0), 0.0);
    EXPECT_NEAR(azimuth::bearingDeg(1, 0, 0, 0), 180.0, 1e-9);

    struct Case {
        const char* name;
        std::vector<LatLng> points;
        double gap;
    };
    const Case cases[] = {
        {"none", {}, 360.0},
        {"one", {towards(45)}, 360.0},
        {"four", {towards(10), towards(100), towards(200), towards(300)}, 100.0},
        {"north and south", {{1, 0}, {-1, 0}}, 180.0},
        {"one bearing", {{0.1, 0}, {0.5, 0}, {1.0, 0}}, 360.0},
        {"wrap-around", {towards(350), towards(20), towards(60)}, 290.0},
    };
    // The gap from the last bearing round to the first counts too. For 350, 20 and 60 the gaps are
    // 30, 40 and 290; for 10, 100, 200 and 300 they are 90, 100, 100 and 70. No points, or a
    // single bearing, leave the full circle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(azimuth::coverageOf(c.points, 0, 0).gapDeg, c.gap, 0.01);
    }
}

HypoTrigger triggerOf(const char* network, double onset = 0.0, double quality = 0.5) {
    HypoTrigger trigger;
    trigger.network = QString::fromLatin1(network);
    trigger.onset = onset;
    // The same confidence for each trigger, so it cannot be what makes two weights differ.
    trigger.confidence = 0.8;
    trigger.quality = quality;
    return trigger;
}

TEST(PickAttention, TrustTable) {
    struct Case {
        const char* network;
        double trust;
    };
    // Names are matched exactly: "KNET" in capitals gets the same 0.7 as an empty name.
    for (const Case& c : {Case{"knet", 1.0}, Case{"palert", 0.9}, Case{"kma", 0.9},
                          Case{"seisjs", 0.85}, Case{"fdsn", 0.8}, Case{"local", 0.7},
                          Case{"plugin:x", 0.7}, Case{"KNET", 0.7}, Case{"", 0.7}}) {
        EXPECT_EQ(pick_attention::networkTrust(QString::fromLatin1(c.network)), c.trust)
            << c.network;
    }
}

TEST(PickAttention, WeightsAverageOneAndFollowTheScores) {
    EXPECT_EQ(pick_attention::computeAttention({}).weights.size(), 0U);
    EXPECT_EQ(pick_attention::computeAttention({}).effectiveCount, 0.0);

    const Attention single = pick_attention::computeAttention({triggerOf("knet")});
    ASSERT_EQ(single.weights.size(), 1U);
    EXPECT_DOUBLE_EQ(single.weights[0], 1.0);
    EXPECT_DOUBLE_EQ(single.effectiveCount, 1.0);

    const Attention equal =
        pick_attention::computeAttention(QList<HypoTrigger>(5, triggerOf("kma")));
    for (const double weight : equal.weights) {
        EXPECT_DOUBLE_EQ(weight, 1.0);
    }
    EXPECT_DOUBLE_EQ(equal.effectiveCount, 5.0);

    // Ratios of two weights are e^(score difference / 1.5).
    const auto ratio = [](const QList<HypoTrigger>& pair, std::vector<double> z = {},
                          std::vector<double> q = {}) {
        const Attention a = pick_attention::computeAttention(pair, z, q);
        return a.weights[1] / a.weights[0];
    };
    // Trust enters the score as 0.8 times its logarithm: 0.7^(0.8 / 1.5) is about 0.827.
    EXPECT_NEAR(ratio({triggerOf("knet"), triggerOf("phone")}), std::pow(0.7, 0.8 / 1.5), 1e-12);
    // An onset 10 s later costs 0.5 * ln 2 in score, a ratio of about 0.794.
    EXPECT_NEAR(ratio({triggerOf("knet", 0.0), triggerOf("knet", 10.0)}), std::pow(2.0, -1.0 / 3.0),
                1e-12);
    // A residual of 2 sigma costs z * z / 2 = 2, in line with the cap of 18 at 6 sigma.
    EXPECT_NEAR(ratio({triggerOf("knet"), triggerOf("knet")}, {0.0, 2.0}), std::exp(-2.0 / 1.5),
                1e-12);
    EXPECT_NEAR(ratio({triggerOf("knet"), triggerOf("knet")}, {}, {0.0, 1.0}), std::exp(-2.0 / 1.5),
                1e-12);
    // Residuals of 6 sigma and more, infinite or not a number, all cost the cap of 18.
    const auto weightsWithZ = [](double z) {
        const std::vector<double> zScores{0.0, z, 0.0, 0.0};
        return pick_attention::computeAttention(QList<HypoTrigger>(4, triggerOf("knet")), zScores)
            .weights;
    };
    // 5.9 sigma costs 17.405, still short of the cap. Whole vectors are compared, so one differing
    // weight is enough.
    EXPECT_NE(weightsWithZ(5.9), weightsWithZ(6.0));
    for (const double z : {8.0, -40.0, kInf, kNaN}) {
        EXPECT_EQ(weightsWithZ(z), weightsWithZ(6.0)) << z;
    }
}

TEST(PickAttention, ShortListsPenaliseOnlyWhatTheyCover) {
    const QList<HypoTrigger> three(3, triggerOf("knet"));
    // Only the first trigger has a residual. It costs 0.5, so the weights are about 0.791, 1.104
    // and 1.104, still adding up to 3.
    const std::vector<double> z{1.0};
    const Attention a = pick_attention::computeAttention(three, z);
    EXPECT_LT(a.weights[0], a.weights[1]);
    EXPECT_DOUBLE_EQ(a.weights[1], a.weights[2]);
    EXPECT_NEAR(a.weights[0] + a.weights[1] + a.weights[2], 3.0, 1e-12);
    EXPECT_LT(a.effectiveCount, 3.0);
}

TEST(PickAttention, WeightsStayWithinTheirBoundsHoweverExtreme) {
    QList<HypoTrigger> triggers;
    std::vector<double> z;
    for (int i = 0; i < 40; ++i) {
        // Trigger 0 is the earliest and the one without a residual. Unbounded, it would take
        // nearly the whole sum of 40, so it must stop at 3 while the others are lifted to 0.02.
        triggers.append(triggerOf(i % 2 == 0 ? "knet" : "phone", i * 50.0, i == 0 ? 1.0 : 0.0));
        z.push_back(i == 0 ? 0.0 : 1e9);
    }
    const Attention a = pick_attention::computeAttention(triggers, z);
    EXPECT_EQ(a.weights.front(), 3.0);
    for (const double weight : a.weights) {
        EXPECT_GE(weight, 0.02);
        EXPECT_LE(weight, 3.0);
    }
}

}  // namespace
}  // namespace varnek::hypo_models_test
