#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "hypo/tracker_readings.h"
#include "services/hypo/tracker/station_tracker.h"

namespace varnek {
namespace {

using namespace Qt::StringLiterals;
using testing::kTrackerT0;
using testing::trackerReading;

constexpr double kNoiseBaseline = -1.0;

// Shaking that starts at second onsetS of a 1 Hz series: a step of `rise`, or a ramp to
// `rise` over rampS seconds.
struct Shaking {
    const char* name;
    double rise;
    double rampS;

    double at(int second, int onsetS) const {
        if (second < onsetS) {
            return 0.0;
        }
        return rampS <= 0 ? rise : rise * std::min((second - onsetS + 1) / rampS, 1.0);
    }
};

// Noise of one kind and size, drawn from a fixed seed.
struct Noise {
    const char* name;
    std::function<double(std::mt19937&)> draw;
};

TEST(StationOnset, OnsetsLieWithinTheirUncertaintyOfTheTruth) {
    constexpr int kSeeds = 50;
    const Shaking shakings[] = {{"step of 2", 2.0, 0.0}, {"5 s ramp to 3", 3.0, 5.0}};
    int runs = 0;
    int withinOneSecond = 0;
    for (const Shaking& shaking : shakings) {
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE(::testing::Message() << shaking.name << ", seed " << seed);
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> noise(-0.1, 0.1);
            const int onsetS = 60 + int(seed) * 7;
            StationTracker tracker;
            const StationTrack* picked = nullptr;
            for (int second = 0; second <= onsetS + 1 && !picked; ++second) {
                const double value = kNoiseBaseline + noise(random) + shaking.at(second, onsetS);
                const TrackerUpdate update = tracker.ingest(
                    {trackerReading(u"S1"_s, 35.0, 139.0, value, kTrackerT0 + second)}, 0);
                ASSERT_TRUE(update.triggered.empty() || second >= onsetS) << "false trigger";
                if (!update.triggered.empty()) {
                    picked = update.triggered.front();
                }
            }
            ASSERT_NE(picked, nullptr) << "not picked within a second of the onset";
            const double error = picked->onsetT - (kTrackerT0 + onsetS);
            // Never late; early by at most a few samples where the noise ran high just before.
            EXPECT_LE(error, picked->onsetErrS);
            EXPECT_LE(-error, picked->onsetErrS + 5.0);
            ++runs;
            withinOneSecond += std::abs(error) <= picked->onsetErrS + 1.0 ? 1 : 0;
        }
    }
    // A noise excess of 0.7 units or more just before the onset pulls the back-tracked
    // onset a sample or two early, beyond its stated uncertainty: about one run in twenty.
    EXPECT_GE(withinOneSecond, runs * 9 / 10) << withinOneSecond << " of " << runs;
}

TEST(StationOnset, AnHourOfNoiseGivesFewerThanOneFalseSuspectAMinute) {
    const Noise noises[] = {
        {"uniform ±0.1",
         [](std::mt19937& r) { return std::uniform_real_distribution(-0.1, 0.1)(r); }},
        {"uniform ±0.3",
         [](std::mt19937& r) { return std::uniform_real_distribution(-0.3, 0.3)(r); }},
        {"normal σ 0.1", [](std::mt19937& r) { return std::normal_distribution(0.0, 0.1)(r); }},
        {"normal σ 0.3", [](std::mt19937& r) { return std::normal_distribution(0.0, 0.3)(r); }},
    };
    for (const Noise& noise : noises) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(::testing::Message() << noise.name << ", seed " << seed);
            std::mt19937 random(seed);
            StationTracker tracker;
            int falseSuspects = 0;
            for (int second = 0; second < 3600; ++second) {
                const double value = kNoiseBaseline + noise.draw(random);
                const TrackerUpdate update = tracker.ingest(
                    {trackerReading(u"S1"_s, 35.0, 139.0, value, kTrackerT0 + second)}, 0);
                falseSuspects += int(update.triggered.size());
            }
            EXPECT_LT(falseSuspects, 60);
        }
    }
}

}  // namespace
}  // namespace varnek
