/*
 * Runs the estimator on synthetic quakes whose source is known and measures how far off the
 * solution is. Each row of the scenario table picks a station layout, a noise level and a
 * travel-time model, builds the triggers from them, solves once with a fresh estimator and then
 * applies the checks that row asks for. Some checks hold for all rows: one fit per trigger, a
 * lower bound on the reported error and a limit on the number of evaluations. A second test solves
 * the same stations twice, first with onsets that travel and then with onsets at one instant, and
 * expects the sign of the common-mode margin to flip. The fixture has to install the travel-time
 * table before anything is solved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "seismology/travel_time.h"
#include "services/hypo/estimator/hypo_estimator.h"
#include "services/hypo/flat_earth.h"
#include "support/samples/bare_travel_state.h"
#include "support/samples/shipped_travel_table.h"
#include "support/samples/synthetic_quakes.h"

namespace varnek::hypo_scenarios_test {
namespace {

using testing::StationLayout;
using testing::SyntheticOptions;
using testing::SyntheticSource;

constexpr LatLng kIbaraki{36.2, 140.3};
constexpr LatLng kTaiwan{23.7, 120.9};  // outside the JMA table's region

// Has the shape SyntheticOptions expects, a position in and a travel-time function out, but
// ignores the position. Onsets are made with this model while solve() is not told of it, which
// tests the estimator against a model that does not match.
travel_time::TravelTimeFunction twoLayerArrivals(double, double) {
    return &travel_time::twoLayerTravelTime;
}

enum class Arrivals { table, twoLayer };

// Not checked.
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();

// One row of the table: how the quake is made, followed by what the solution must satisfy. A limit
// of kAny switches its check off; errorCoversHalf asks that the reported horizontal error be at
// least half of the true one.
struct Scenario {
    const char* name;
    StationLayout layout;
    int n;
    LatLng centre;
    double depthKm;
    double onsetNoiseS;
    double lateShare;
    Arrivals arrivals;
    double maxEpicentreKm;
    double maxDepthErrorKm;
    double maxMagnitudeError;
    bool errorCoversHalf;
    bool poorCoverage;
};

// Sources sit a few km off the layout's centre, between grid nodes.
SyntheticSource sourceFor(const Scenario& s) {
    const bool coast = s.layout == StationLayout::oneSidedCoast;
    // 0.031 degrees is about 3.4 km north and 0.027 degrees about 2.4 km west at 36.2 N. The coast
    // layout keeps its longitude.
    return {s.centre.latitude + 0.031, s.centre.longitude - (coast ? 0.0 : 0.027), s.depthKm, 5.6};
}

class HypoScenarios : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no scenario is solved without the
    // table.
    void SetUp() override { ASSERT_TRUE(testing::installShippedJmaTable()); }
    testing::BareTravelState m_bare;
};

// Noise-free rows must come within 3 km, 15 km of depth and 0.3 of magnitude. Rows with noise,
// late onsets or another model are held to 10 km on the epicentre alone, and the one-sided coast
// is checked for its coverage, not its position.
TEST_F(HypoScenarios, SyntheticQuakesAreLocated) {
    using L = StationLayout;
    constexpr Arrivals kTable = Arrivals::table;
    constexpr Arrivals kTwoLayer = Arrivals::twoLayer;
    // name, layout, n, centre, depth, onset noise, late share, arrivals; at most so many km
    // off the epicentre and the depth, magnitude error; error covers half, poor coverage
    const Scenario scenarios[] = {
        {"noise-free 8", L::grid15Km, 8, kIbaraki, 10, 0, 0, kTable, 3, 15, 0.3, false, false},
        {"noise-free 16", L::grid15Km, 16, kIbaraki, 35, 0, 0, kTable, 3, 15, 0.3, false, false},
        {"noise-free 48", L::grid15Km, 48, kIbaraki, 60, 0, 0, kTable, 3, 15, 0.3, false, false},
        {"noise-free 100", L::scatter, 100, kIbaraki, 20, 0, 0, kTable, 3, 15, 0.3, false, false},
        {"noise-free 300", L::grid15Km, 300, kIbaraki, 45, 0, 0, kTable, 3, 15, 0.3, false, false},
        {"onset noise 16", L::grid15Km, 16, kIbaraki, 20, 0.5, 0, kTable, 10, kAny, kAny, true,
         false},
        {"onset noise 100", L::scatter, 100, kIbaraki, 30, 0.5, 0, kTable, 10, kAny, kAny, true,
         false},
        {"onset noise 600", L::grid15Km, 600, kIbaraki, 15, 0.5, 0, kTable, 10, kAny, kAny, true,
         false},
        {"late onsets 48", L::grid15Km, 48, kIbaraki, 20, 0, 0.1, kTable, 10, kAny, kAny, false,
         false},
        {"late onsets 300", L::scatter, 300, kIbaraki, 25, 0, 0.1, kTable, 10, kAny, kAny, false,
         false},
        {"two-layer model 16", L::grid15Km, 16, kIbaraki, 15, 0, 0, kTwoLayer, 10, kAny, kAny,
         false, false},
        {"two-layer model 100", L::scatter, 100, kIbaraki, 40, 0, 0, kTwoLayer, 10, kAny, kAny,
         false, false},
        {"outside Japan 48", L::grid15Km, 48, kTaiwan, 20, 0, 0, kTable, 10, kAny, kAny, false,
         false},
        {"one-sided coast 16", L::oneSidedCoast, 16, kIbaraki, 20, 0, 0, kTable, kAny, kAny, kAny,
         false, true},
        {"one-sided coast 100", L::oneSidedCoast, 100, kIbaraki, 20, 0.5, 0, kTable, kAny, kAny,
         kAny, false, true},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const SyntheticSource source = sourceFor(s);
        SyntheticOptions options;
        options.onsetNoiseS = s.onsetNoiseS;
        options.lateShare = s.lateShare;
        if (s.arrivals == Arrivals::twoLayer) {
            options.arrivals = &twoLayerArrivals;
        }
        // The same function that makes the onsets, kept so that the S arrival of a late trigger
        // can be worked out below.
        const travel_time::TravelTimeFunction arrivals = options.arrivals(source.lat, source.lon);
        const testing::SyntheticQuake quake = testing::syntheticQuake(
            source, testing::stationLayout(s.layout, s.centre, s.n, 11), options);
        // A new estimator for each row, so that neither its state nor its evaluation count carries
        // over.
        HypoEstimator estimator;
        const std::optional<HypoResult> result = estimator.solve(quake.input, true, std::nullopt);
        // Ends the whole test, not just this row, because the lines below dereference the result.
        ASSERT_TRUE(result.has_value());
        const double errorKm =
            flat_earth::distanceKm(result->lat, result->lon, source.lat, source.lon);
        if (!std::isnan(s.maxEpicentreKm)) {
            EXPECT_LE(errorKm, s.maxEpicentreKm);
        }
        if (!std::isnan(s.maxDepthErrorKm)) {
            EXPECT_LE(std::abs(result->depthKm - source.depthKm), s.maxDepthErrorKm);
        }
        if (!std::isnan(s.maxMagnitudeError)) {
            ASSERT_TRUE(result->magnitude.has_value());
            EXPECT_LE(std::abs(*result->magnitude - source.magnitude), s.maxMagnitudeError);
        }
        if (s.errorCoversHalf) {
            EXPECT_GE(result->horizontalError, 0.5 * errorKm);
        }
        EXPECT_EQ(result->poorCoverage, s.poorCoverage);
        if (s.poorCoverage) {
            EXPECT_GT(result->gapDeg, 200.0);
        }
        // The index i below addresses late, triggers and fits alike, so there must be exactly one
        // fit per trigger, in input order.
        ASSERT_EQ(result->fits.size(), s.n);
        for (int i = 0; i < s.n; ++i) {
            if (!quake.late[static_cast<std::size_t>(i)]) {
                continue;
            }
            // A late onset is noise, unless it came when the S wave did.
            const HypoTrigger& late = quake.input.triggers[i];
            const double distance =
                flat_earth::distanceKm(late.lat, late.lon, source.lat, source.lon);
            // Onsets are relative times, so the origin has to be added to the travel time before
            // the two can be compared.
            const double sArrival = quake.originRel + arrivals(source.depthKm, distance, true);
            const int phase = result->fits[i].phase;
            // Phase 2 marks noise and phase 1 an S wave. The S label is accepted only within 6 s
            // of the true S arrival.
            EXPECT_TRUE(phase == 2 || (phase == 1 && std::abs(late.onset - sArrival) < 6.0))
                << "late trigger " << i << " at " << distance << " km, " << late.onset - sArrival
                << " s after the S wave, phase " << phase;
        }
        // Even a perfect fit must not report less than 0.5 and 2.5 km added in quadrature, about
        // 2.55 km.
        EXPECT_GE(result->horizontalError, std::sqrt(0.5 * 0.5 + 2.5 * 2.5));
        EXPECT_EQ(result->pickCount, s.n);
        // The limit may be overrun a little, by up to 100 evaluations.
        EXPECT_LE(estimator.evalCount(), HypoEstimator::kMaxEvaluations + 100);
    }
}

// 20 stations over 150 km: a 5 x 4 grid, 37.5 km apart.
std::vector<LatLng> wideStations() {
    std::vector<LatLng> stations;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Columns run from -75 to 75 km and rows from -56.25 to 56.25 km around the centre.
            // The division below turns them into degrees, with longitude degrees shortened by the
            // cosine of the latitude.
            const double east = (i - 2) * 37.5;
            const double north = (j - 1.5) * 37.5;
            stations.push_back(
                {kIbaraki.latitude + north / 110.574,
                 kIbaraki.longitude + east / (111.32 * std::cos(36.2 * std::numbers::pi / 180))});
        }
    }
    return stations;
}

TEST_F(HypoScenarios, OnsetsAtOneInstantAreTheCommonMode) {
    const std::vector<LatLng> stations = wideStations();
    const testing::SyntheticQuake quake =
        testing::syntheticQuake({kIbaraki.latitude, kIbaraki.longitude, 15.0, 5.0}, stations);
    HypoEstimator estimator;
    const std::optional<HypoResult> wave = estimator.solve(quake.input, true, std::nullopt);
    ASSERT_TRUE(wave.has_value());
    EXPECT_GT(wave->commonModeMargin, 0.0);

    // The same stations, all at once within 0.2 s.
    HypoInput together = quake.input;
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    for (HypoTrigger& trigger : together.triggers) {
        trigger.onset = 1.0 + jitter(random);
    }
    // The new onsets are in random order. Sorting them and then subtracting the first restores the
    // form of the original input: ascending, starting at 0.
    std::stable_sort(together.triggers.begin(), together.triggers.end(),
                     [](const auto& a, const auto& b) { return a.onset < b.onset; });
    // Copied before the loop, since the loop sets the front onset to 0 and the later ones would
    // then be shifted by nothing.
    const double first = together.triggers.front().onset;
    for (HypoTrigger& trigger : together.triggers) {
        trigger.onset -= first;
    }
    // The original time belonged to a wave crossing the network; now it is 20 s after the first
    // onset.
    together.nowRel = 20.0;
    const std::optional<HypoResult> instant = estimator.solve(together, true, std::nullopt);
    ASSERT_TRUE(instant.has_value());
    // Below zero the common mode explains the onsets better than a wave does. At least 12 of the
    // 20 stations must take part, over more than 100 km.
    EXPECT_LT(instant->commonModeMargin, 0.0);
    EXPECT_GE(instant->commonModeCount, 12);
    EXPECT_GT(instant->commonModeSpanKm, 100.0);
}

}  // namespace
}  // namespace varnek::hypo_scenarios_test
