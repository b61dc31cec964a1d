/*
 * Drives the hypocentre estimator with synthetic picks at the edges of its rules, from the fewest
 * triggers it accepts to the error it reports when nothing fits. Some tests go through the public
 * solve; others call single steps through Access, so that a failure points at one step. Where the
 * path of the search matters, RecordingTravelTimes supplies the travel times and its call list
 * tells which places and depths were tried, in order. Tests on HypoEstimatorEdges need the travel
 * time table its SetUp installs, while the plain ones do without it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "hypo/hypo_estimator_test_access.h"
#include "hypo/recording_travel_times.h"
#include "services/hypo/flat_earth.h"
#include "support/samples/bare_travel_state.h"
#include "support/samples/shipped_travel_table.h"
#include "support/samples/synthetic_quakes.h"

namespace varnek::hypo_estimator_test {
namespace {

using Access = HypoEstimatorTestAccess;
using testing::StationLayout;
using testing::SyntheticSource;

constexpr double kInf = std::numeric_limits<double>::infinity();
// Centre of the station grids. The synthetic source lies 0.03 degrees north and 0.02 west of it,
// which is the 36.23, 140.28 written out in later tests.
constexpr LatLng kIbaraki{36.2, 140.3};

class HypoEstimatorEdges : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test of this fixture runs without
    // the table.
    void SetUp() override { ASSERT_TRUE(testing::installShippedJmaTable()); }

    // A noise-free quake under a 15 km grid of n stations.
    static HypoInput quakeUnderGrid(int n, double depthKm = 20.0) {
        const SyntheticSource source{kIbaraki.latitude + 0.03, kIbaraki.longitude - 0.02, depthKm,
                                     5.0};
        return testing::syntheticQuake(
                   source, testing::stationLayout(StationLayout::grid15Km, kIbaraki, n, 1))
            .input;
    }

    // As a member it is constructed before SetUp installs the table and destroyed after the test
    // body has ended.
    testing::BareTravelState m_bare;
};

TEST_F(HypoEstimatorEdges, TwoTriggersGiveNoneAndThreeAResult) {
    HypoEstimator estimator;
    HypoInput input = quakeUnderGrid(3);
    EXPECT_TRUE(estimator.solve(input, true, std::nullopt).has_value());
    // Taking one trigger from an input that has just been solved leaves the count as the only
    // difference.
    input.triggers.removeLast();
    EXPECT_FALSE(estimator.solve(input, true, std::nullopt).has_value());
    // A seed does not make up for missing triggers.
    EXPECT_FALSE(estimator.solve({}, true, HypoSeed{36, 140, 10}).has_value());
}

// Two consecutive evaluations at one place at 12 and 60 km: a grid cell.
bool gridRan(const std::deque<testing::RecordingTravelTimes::Call>& calls) {
    // Starts at 1 so that i - 1 is valid; with fewer than two calls the answer is false. Places
    // and depths are compared exactly, so near misses do not count as a cell.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        if (calls[i - 1].depthKm == 12.0 && calls[i].depthKm == 60.0 &&
            calls[i - 1].lat == calls[i].lat && calls[i - 1].lon == calls[i].lon) {
            return true;
        }
    }
    return false;
}

TEST_F(HypoEstimatorEdges, SeedStartsTheSearchAndTheGridRunsWhenFreshOrUnseeded) {
    const HypoInput input = quakeUnderGrid(8);
    struct Case {
        const char* name;
        bool fresh;
        std::optional<HypoSeed> seed;
        bool grid;
        // This and the next field are read only when the case has a seed.
        double startDepthKm;  // of the seed's refinement
        double firstStepKm;
    };
    // The lookup below takes the first call at exactly these coordinates as the start of the
    // seed's refinement, so they must not coincide with a place the grid visits.
    const HypoSeed seed{36.2123, 140.2877, 30.0};
    // The seed's depth is held within 2 to 700 km: 900 starts at 700 and 0 starts at 2. A fresh
    // search widens the first step from 25 to 40 km and runs the grid even though it has a seed.
    const Case cases[] = {
        {"seed alone", false, seed, false, 30.0, 25.0},
        {"fresh with a seed", true, seed, true, 30.0, 40.0},
        {"deep seed", false, HypoSeed{seed.lat, seed.lon, 900.0}, false, 700.0, 25.0},
        {"surface seed", false, HypoSeed{seed.lat, seed.lon, 0.0}, false, 2.0, 25.0},
        {"no seed", false, std::nullopt, true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the estimator that uses its source, so it is destroyed after it.
        testing::RecordingTravelTimes recording;
        HypoEstimator estimator(recording.source());
        ASSERT_TRUE(estimator.solve(input, c.fresh, c.seed).has_value());
        const auto& calls = recording.calls();
        EXPECT_EQ(gridRan(calls), c.grid);
        if (!c.seed) {
            continue;
        }
        const auto start = std::find_if(calls.begin(), calls.end(), [&](const auto& call) {
            return call.lat == c.seed->lat && call.lon == c.seed->lon;
        });
        ASSERT_NE(start, calls.end());
        EXPECT_EQ(start->depthKm, c.startDepthKm);
        // Without the grid nothing may be evaluated ahead of the seed.
        if (!c.grid) {
            EXPECT_EQ(start, calls.begin());
        }
        // The second evaluation moves north alone by the first step, with 111.2 km to a degree: 25
        // km is 25 / 111.2 = 0.2248 degrees. The longitude must be unchanged to the last bit.
        const auto probe = start + 1;
        EXPECT_NEAR(probe->lat, c.seed->lat + c.firstStepKm / 111.2, 1e-12);
        EXPECT_EQ(probe->lon, c.seed->lon);
    }
}

TEST(HypoCandidateContest, LowestScoreWinsTheEarlierOnATieAndTheSeedHasABonusOf2) {
    const Access::Candidate earlier{36.0, 140.0, 10.0};
    const Access::Candidate refined{36.1, 140.1, 20.0};
    const Access::Candidate seed{36.2, 140.2, 30.0};
    struct Case {
        const char* name;
        double refinedCost;
        double seedCost;
        const Access::Candidate* winner;
    };
    // The earlier candidate scores 10.
    const Case cases[] = {
        {"seed less than 2 above", 11.999, 13.0, &refined},
        {"seed exactly 2 above", 12.0, 13.0, &earlier},
        {"unrefined seed as good", 11.5, 11.5, &seed},
        {"unrefined seed better", 11.5, 11.4, &seed},
        {"unrefined seed worse", 11.4, 11.5, &refined},
        {"unrefined seed exactly 2 above", 13.0, 12.0, &earlier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Access::CandidateContest contest;
        contest.offer(earlier, 10.0);
        contest.offerSeed(refined, c.refinedCost, seed, c.seedCost);
        ASSERT_TRUE(contest.best().has_value());
        // The three candidates differ in latitude, so it is enough to tell the winner.
        EXPECT_EQ(contest.best()->lat, c.winner->lat);
    }
    // A contest starts without a best. Plain offers get no bonus, so 10.0 against 10.0 keeps the
    // earlier one and 9.9 replaces it.
    Access::CandidateContest plain;
    EXPECT_FALSE(plain.best().has_value());
    plain.offer(earlier, 10.0);
    plain.offer(refined, 10.0);
    EXPECT_EQ(plain.best()->lat, earlier.lat);
    plain.offer(seed, 9.9);
    EXPECT_EQ(plain.best()->lat, seed.lat);
}

TEST_F(HypoEstimatorEdges, DeepSolutionsAreRetriedShallowFromBeyond35Km) {
    struct Case {
        const char* name;
        double trueDepthKm;
        // Handed to the retry as the outcome of the search, whatever the true depth of the source
        // is.
        double bestDepthKm;
        bool retried;
        double minDepthKm;
        double maxDepthKm;
    };
    // Equal bounds of 35 demand an untouched depth. From 40 km the result must rise to 20 km or
    // less if the source is at 10, yet stay between 30 and 55 if the source really is at 40: the
    // retry may not pull true deep sources up.
    const Case cases[] = {
        {"exactly 35 km", 10.0, 35.0, false, 35.0, 35.0},
        {"shallow source found at 40 km", 10.0, 40.0, true, 2.0, 20.0},
        {"source at 40 km", 40.0, 40.0, true, 30.0, 55.0},
        {"deep source", 120.0, 120.0, true, 100.0, 140.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HypoInput input = quakeUnderGrid(48, c.trueDepthKm);
        const Attention attention = pick_attention::computeAttention(input.triggers);
        // With 48 triggers and a limit of 48 the subset below leaves nothing out, so both sets
        // hold the same picks.
        const auto all = Access::PickSet::all(input.triggers, attention.weights, input.nowRel);
        const auto search =
            Access::PickSet::subset(input.triggers, attention.weights, 48, input.nowRel);
        HypoEstimator estimator;
        const Access::Candidate best{kIbaraki.latitude + 0.03, kIbaraki.longitude - 0.02,
                                     c.bestDepthKm};
        const Access::Candidate retried =
            Access::retryShallow(estimator, best, search, all, input.nowRel);
        // The estimator is new, so any evaluation it has counted was made by the retry.
        EXPECT_EQ(estimator.evalCount() > 0, c.retried);
        EXPECT_GE(retried.depthKm, c.minDepthKm);
        EXPECT_LE(retried.depthKm, c.maxDepthKm);
    }
}

// Only place and onset are set; the other fields keep the defaults of HypoTrigger.
HypoTrigger at(double lat, double lon, double onset) {
    HypoTrigger trigger;
    trigger.lat = lat;
    trigger.lon = lon;
    trigger.onset = onset;
    return trigger;
}

// lat 36 +/- 0.9 degrees is 100 km.
TEST(HypoClusterTriggers, GroupsByPlaceAndTime) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    using Groups = std::vector<std::vector<int>>;
    struct Case {
        const char* name;
        QList<HypoTrigger> triggers;
        // Indices into triggers, ascending within a group, with the groups in the order they are
        // returned.
        Groups groups;
    };
    // Distance and time count together: across the same 100 km the closest onsets are 38 s apart
    // in the second case and 29 s in the third, and only the third joins. A group needs three
    // members, so the trigger without a valid onset leaves a pair and thus nothing. Steps of 1.5
    // degrees are about 167 km, too far even 1 s apart. Groups of equal size are ordered by their
    // first index.
    const Case cases[] = {
        {"five in 5 s at one place",
         {at(36, 140, 0), at(36, 140, 1.25), at(36, 140, 2.5), at(36, 140, 3.75), at(36, 140, 5)},
         {{0, 1, 2, 3, 4}}},
        {"100 km and 40 s apart",
         {at(36, 140, 0), at(36, 140, 1), at(36, 140, 2), at(36.9, 140, 40), at(36.9, 140, 41),
          at(36.9, 140, 42)},
         {{0, 1, 2}, {3, 4, 5}}},
        {"100 km and 30 s apart",
         {at(36, 140, 0), at(36, 140, 1), at(36.9, 140, 30), at(36.9, 140, 31)},
         {{0, 1, 2, 3}}},
        {"a pair is dropped",
         {at(36, 140, 0), at(36, 140, 1), at(39, 140, 2), at(39, 140, 3), at(39, 140, 4)},
         {{2, 3, 4}}},
        {"largest first, equal sizes in order",
         {at(30, 140, 0), at(30, 140, 0), at(30, 140, 0), at(33, 140, 0), at(36, 140, 0),
          at(33, 140, 0), at(36, 140, 0), at(33, 140, 0), at(36, 140, 0), at(33, 140, 0)},
         {{3, 5, 7, 9}, {0, 1, 2}, {4, 6, 8}}},
        {"over 150 km", {at(36, 140, 0), at(37.5, 140, 1), at(39, 140, 2)}, {}},
        {"not a number joins nothing", {at(36, 140, 0), at(36, 140, kNaN), at(36, 140, 1)}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hypo_estimator::clusterTriggers(c.triggers), c.groups);
    }
}

TEST(HypoClusterTriggers, OnlyTheFirst300FormTheGridGroups) {
    QList<HypoTrigger> triggers;
    for (int i = 0; i < 400; ++i) {
        // Twenty by twenty places at 0.01 degrees span about 20 km and the onsets less than 4 s,
        // so nothing but the cut can limit the group.
        HypoTrigger trigger = at(36 + (i % 20) * 0.01, 140 + (i / 20) * 0.01, i * 0.01);
        trigger.stationId = QString::number(i);
        triggers.append(trigger);
    }
    const auto groups = Access::clusters(triggers);
    ASSERT_EQ(groups.size(), 1U);
    EXPECT_EQ(groups[0].size(), 300);
    // The last id shows that the cut keeps the first 300 in input order.
    EXPECT_EQ(groups[0].back().stationId, QStringLiteral("299"));

    // Without any group the (cut) list is one group.
    const QList<HypoTrigger> apart{at(30, 140, 0), at(33, 140, 0), at(36, 140, 0)};
    // clusterTriggers gives an empty list for triggers this far apart, as the "over 150 km" case
    // shows; clusters must still hand the solver something to work on.
    const auto whole = Access::clusters(apart);
    ASSERT_EQ(whole.size(), 1U);
    EXPECT_EQ(whole[0].size(), 3);
}

TEST(HypoPickSets, SubsetKeepsTheEarliestThenTheHeaviestInInputOrder) {
    QList<HypoTrigger> triggers;
    std::vector<double> weights;
    for (int i = 0; i < 100; ++i) {
        triggers.append(at(36, 140, i));  // the onset tells the index
        // 37 and 100 share no factor, so the remainders 0 to 99 occur once each and no two weights
        // are equal. Index 0 is the lightest with 0.02; index 27 is the heaviest, 999 % 100 = 99
        // giving 0.02 + 2.475 = 2.495.
        weights.push_back(0.02 + ((i * 37) % 100) / 40.0);
    }
    const auto picks = Access::PickSet::subset(triggers, weights, 48, 0.0);
    ASSERT_EQ(picks.count, 48);
    std::vector<int> chosen;
    for (const double onset : picks.onset) {
        chosen.push_back(static_cast<int>(onset));
    }
    // The picks come back in input order, not in the order they were chosen.
    EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));
    // A third of the limit, 48 / 3 = 16, goes to the earliest onsets whatever their weight.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(chosen[static_cast<std::size_t>(i)], i);
    }
    // The other 32 are the heaviest of the rest: none left out weighs more than one taken.
    double lightestTaken = 1e9;
    // As chosen is sorted and begins with 0 to 15, the positions from 16 on hold the picks taken
    // for their weight.
    for (std::size_t k = 16; k < chosen.size(); ++k) {
        lightestTaken = std::min(lightestTaken, weights[static_cast<std::size_t>(chosen[k])]);
    }
    for (int i = 16; i < 100; ++i) {
        if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) {
            EXPECT_LE(weights[static_cast<std::size_t>(i)], lightestTaken) << i;
        }
    }
    // A limit equal to or above the number of triggers takes them all.
    EXPECT_EQ(Access::PickSet::subset(triggers, weights, 600, 0.0).count, 100);
    EXPECT_EQ(Access::PickSet::subset(triggers, weights, 100, 0.0).count, 100);
}

TEST(HypoPickSets, WeightTiesAreBrokenByTheGoldenSpreadOfTheIndex) {
    QList<HypoTrigger> triggers;
    for (int i = 0; i < 20; ++i) {
        triggers.append(at(36, 140, i));
    }
    // Within 1e-6 every weight ties.
    std::vector<double> weights(20, 1.0);
    // This excess is below the tolerance and gives index 7 no precedence. It gets in by its
    // fraction: 7 x 0.618 = 4.326 leaves 0.326, the sixth smallest, ahead of 0.416 for index 12.
    weights[7] += 5e-7;
    const auto picks = Access::PickSet::subset(triggers, weights, 9, 0.0);
    // The first 3, then the six of 3..19 whose frac(i x 0.618...) is smallest: 13, 5, 18, 10,
    // 15, 7.
    std::vector<double> expected{0, 1, 2, 5, 7, 10, 13, 15, 18};
    EXPECT_EQ(picks.onset, expected);
}

TEST(HypoPickSets, PackingTakesSigmaFloorAndAmplitudeWeights) {
    HypoTrigger trigger = at(36, 140, 1.0);
    // Below the floor, so the packed sigma becomes 0.35.
    trigger.onsetSigma = 0.1;
    trigger.peakIntensity = 3.0;
    trigger.lagFactor = 0.4;
    HypoTrigger noIntensity = trigger;
    // An intensity that is not finite is packed as NaN and has amplitude weight 0 at any time.
    noIntensity.peakIntensity = std::numeric_limits<double>::infinity();
    HypoTrigger nearLevel = trigger;
    nearLevel.levelThreshold = 2.4;  // 0.6 above its level: half weight
    HypoTrigger unknownLevel = trigger;
    // A level this low takes nothing off: the weights equal those of the plain trigger.
    unknownLevel.levelThreshold = -90.0;
    const std::vector<double> weights{1.3, 1.0, 1.0, 1.0};
    struct Case {
        double nowRel;
        std::vector<double> ampWeights;
        bool hasAmp;
    };
    // The amplitude weight grows with the time since the onset at 1.0: nothing after 2 s, half
    // after 6 s, full after 29 s. nearLevel gets half of that, 0.5 x 0.5 = 0.25 in the second
    // case. hasAmp is false only where all four weights are zero.
    for (const Case& c :
         {Case{3.0, {0.0, 0.0, 0.0, 0.0}, false}, Case{7.0, {0.5, 0.0, 0.25, 0.5}, true},
          Case{30.0, {1.0, 0.0, 0.5, 1.0}, true}}) {
        SCOPED_TRACE(c.nowRel);
        const auto picks = Access::PickSet::all({trigger, noIntensity, nearLevel, unknownLevel},
                                                weights, c.nowRel);
        EXPECT_EQ(picks.sigma[0], 0.35);
        EXPECT_EQ(picks.weight[0], 1.3);
        EXPECT_EQ(picks.lag[0], 0.4);
        EXPECT_TRUE(std::isnan(picks.intensity[1]));
        for (std::size_t j = 0; j < 4; ++j) {
            EXPECT_NEAR(picks.ampWeight[j], c.ampWeights[j], 1e-12) << j;
        }
        EXPECT_EQ(picks.hasAmp, c.hasAmp);
    }
}

TEST(HypoPickSets, QuietSetKeepsAnEvenSampleOf150) {
    QList<HypoQuietStation> stations;
    for (int i = 0; i < 400; ++i) {
        // The latitude carries the index, so lat[k] - 36 tells which station was taken; it runs up
        // to 435 and is not meant as a place.
        stations.append({36.0 + i, 140.0, 1.0, 0.5});
    }
    const auto quiet = Access::QuietSet::from(stations);
    ASSERT_EQ(quiet.count, 150);
    EXPECT_EQ(quiet.lat[0], 36.0);
    EXPECT_EQ(quiet.lat[1], 36.0 + 2);      // floor(400 / 150)
    EXPECT_EQ(quiet.lat[149], 36.0 + 397);  // floor(149 x 400 / 150)
    // At exactly the limit no station is left out.
    EXPECT_EQ(Access::QuietSet::from(stations.first(150)).count, 150);
    EXPECT_EQ(Access::QuietSet::empty().count, 0);
}

TEST(HypoWeightedMedian, FirstValueWhereTheWeightReachesHalf) {
    struct Case {
        std::vector<double> values;
        std::vector<double> weights;
        double median;
    };
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The values are sorted with their weights first. Three weights of 1 have half 1.5, which the
    // running sums 1, 2 pass at value 2. Four have half 2, reached exactly at value 2, so the
    // lower middle wins and nothing is averaged. With 0.1, 0.1 and 5 the half is 2.6, reached only
    // at 9. A NaN weight makes the total NaN, every comparison fails, and index 4 / 2 = 2 of the
    // sorted values gives 3.
    const Case cases[] = {
        {{3, 1, 2}, {1, 1, 1}, 2},
        {{1, 2, 3, 4}, {1, 1, 1, 1}, 2},
        {{5, 1, 9}, {0.1, 0.1, 5}, 9},
        {{4, 1, 2, 3}, {kNaN, 1, 1, 1}, 3},  // no running sum reaches half: index n/2
    };
    for (const Case& c : cases) {
        // Copies, because weightedMedian reorders the arrays it is given.
        std::vector<double> values = c.values;
        std::vector<double> weights = c.weights;
        EXPECT_EQ(Access::weightedMedian(values, weights), c.median);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    }
}

TEST_F(HypoEstimatorEdges, QuietPenaltyNeedsAMagnitudeAndStopsAt60) {
    const HypoInput input = quakeUnderGrid(8);
    HypoInput silent = input;
    for (HypoTrigger& trigger : silent.triggers) {
        // Without intensities no magnitude can be worked out, and without a magnitude the quiet
        // stations cannot be judged.
        trigger.peakIntensity = std::numeric_limits<double>::quiet_NaN();
    }
    QList<HypoQuietStation> stations;
    // All lie within 0.2 degrees, about 22 km, of the epicentre; the quiet set keeps 150 of the
    // 200.
    for (int i = 0; i < 200; ++i) {
        stations.append({kIbaraki.latitude + 0.001 * i, kIbaraki.longitude, -5.0, 1.0});
    }
    const auto quiet = Access::QuietSet::from(stations);
    const std::vector<double> weights(8, 1.0);
    HypoEstimator estimator;
    const double nowRel = input.nowRel + 30.0;
    Access::eval(estimator, Access::PickSet::all(silent.triggers, weights, nowRel), quiet, nowRel,
                 kIbaraki.latitude, kIbaraki.longitude, 20.0);
    // The estimator keeps the magnitude and penalty of its latest evaluation, so both have to be
    // read before the next eval.
    EXPECT_TRUE(std::isnan(Access::magnitude(estimator)));
    EXPECT_EQ(Access::quietPenalty(estimator), 0.0);

    const auto picks = Access::PickSet::all(input.triggers, weights, nowRel);
    const double withQuiet =
        Access::eval(estimator, picks, quiet, nowRel, kIbaraki.latitude, kIbaraki.longitude, 20.0);
    EXPECT_TRUE(std::isfinite(Access::magnitude(estimator)));
    EXPECT_EQ(Access::quietPenalty(estimator), 60.0);
    // Same picks, place and time without quiet stations: the difference is the penalty alone and
    // shows that it enters the cost in full.
    const double without = Access::eval(estimator, picks, Access::QuietSet::empty(), nowRel,
                                        kIbaraki.latitude, kIbaraki.longitude, 20.0);
    EXPECT_NEAR(withQuiet - without, 60.0, 1e-9);
}

TEST_F(HypoEstimatorEdges, LockedDepthNeverMoves) {
    const HypoInput input = quakeUnderGrid(16, 10.0);
    const std::vector<double> weights(16, 1.0);
    const auto picks = Access::PickSet::all(input.triggers, weights, input.nowRel);
    HypoEstimator estimator;
    // The start lies about 13 km from the source and 20 km too deep. With the depth locked the
    // epicentre must still come within 8 km.
    const auto locked = Access::refine(estimator, picks, 120, input.nowRel, 36.3, 140.4, 30.0, 15.0,
                                       /*lockDepth=*/true);
    EXPECT_EQ(locked.depthKm, 30.0);
    EXPECT_LT(flat_earth::distanceKm(locked.lat, locked.lon, 36.23, 140.28), 8.0);
    const auto free = Access::refine(estimator, picks, 320, input.nowRel, 36.3, 140.4, 30.0, 15.0,
                                     /*lockDepth=*/false);
    // Once free to move, the depth must approach the true 10 km, and the fit must be better than
    // at the locked 30 km.
    EXPECT_LT(free.depthKm, 20.0);
    EXPECT_LT(free.cost, locked.cost);
}

TEST(HypoPickFit, PhaseAndNormalisedResidual) {
    struct Case {
        double respP, respS, outlierProb, residual;
        // 0 is P, 1 is S and 2 an outlier. The outlier probability is tested first; only below 0.5
        // do the two phases compete.
        int phase;
        // The residual over the sigma of the likelier phase, P on a tie, with its sign kept: 1.0 /
        // 0.5 = 2 for P, 1.0 / 2.0 = 0.5 for S. An outlier is scaled in the same way, so the last
        // case gives 0.5 for S although its phase is 2.
        double normResidual;
    };
    // P sigma 0.5, S sigma 2.
    const Case cases[] = {
        {0.5, 0.0, 0.5, 1.0, 2, 2.0},  // exactly 0.5 is an outlier
        {0.6, 0.3, 0.1, 1.0, 0, 2.0},     {0.3, 0.6, 0.1, 1.0, 1, 0.5},
        {0.45, 0.45, 0.1, -1.0, 0, -2.0},  // S must exceed P
        {0.2, 0.3, 0.5, 1.0, 2, 0.5},
    };
    for (const Case& c : cases) {
        const PickFit fit =
            hypo_model::pickFitOf(c.respP, c.respS, c.outlierProb, c.residual, 0.5, 2.0);
        EXPECT_EQ(fit.phase, c.phase);
        EXPECT_EQ(fit.normResidual, c.normResidual);
        EXPECT_EQ(fit.outlierProb, c.outlierProb);
    }
}

TEST_F(HypoEstimatorEdges, SignificanceLeavesOutTheFourStrongestPicks) {
    for (const int n : {3, 4, 5, 8}) {
        SCOPED_TRACE(n);
        const HypoInput input = quakeUnderGrid(n);
        HypoEstimator estimator;
        const HypoResult result =
            Access::finish(estimator, input.triggers, {36.23, 140.28, 20.0}, input.nowRel);
        // With up to four picks nothing remains once the strongest four are left out, and the
        // value stays at its floor of -10.
        if (n <= 4) {
            EXPECT_EQ(result.significance, -10.0);
        } else {
            // Each pick beyond the fourth must add more than 0.5 on average: above -9.5 for five
            // picks, above -8 for eight.
            EXPECT_GT(result.significance, -10.0 + 0.5 * (n - 4));
        }
        EXPECT_EQ(result.fits.size(), n);
        // The smallest statistical error, 0.5 km, and the constant 2.5 km of the distance floor
        // add as squares: sqrt(0.25 + 6.25) is about 2.55 km.
        EXPECT_GE(result.horizontalError, std::sqrt(0.5 * 0.5 + 2.5 * 2.5));
    }
}

// Travel times so long that their sigmas overflow: no pick can be explained by anything but
// noise, wherever the hypocentre is.
travel_time::TravelTimeFunction endlessTravel(double, double) {
    // The value is finite, but its square exceeds the largest double, about 1.8e308, and becomes
    // infinite. Being the same for any place and depth, it leaves the cost nothing to vary with.
    return [](double, double, bool) { return 1e200; };
}

TEST_F(HypoEstimatorEdges, AllOutliersAndAFlatCost) {
    HypoInput input = quakeUnderGrid(6);
    // Intensities would give the cost a shape of their own.
    for (HypoTrigger& trigger : input.triggers) {
        trigger.peakIntensity = std::numeric_limits<double>::quiet_NaN();
    }
    HypoEstimator estimator(&endlessTravel);
    const HypoResult result =
        Access::finish(estimator, input.triggers, {36.23, 140.28, 20.0}, input.nowRel);
    EXPECT_EQ(result.outlierCount, 6);
    EXPECT_EQ(result.inlierCount, 0);
    for (const PickFit& fit : result.fits) {
        EXPECT_EQ(fit.outlierProb, 1.0);
        EXPECT_EQ(fit.phase, 2);
    }
    // With no inlier there is nothing to average, so both residuals are reported as infinite,
    // while meanSqZ takes the finite 99.
    EXPECT_EQ(result.rmsResidual, kInf);
    EXPECT_EQ(result.meanAbsResidual, kInf);
    EXPECT_EQ(result.meanSqZ, 99.0);
    // A flat cost has no curvature to derive an error from, so the depth error takes its upper
    // limit, as the horizontal one does below with 999 km.
    EXPECT_EQ(result.depthError, 400.0);
    std::vector<double> distances;
    for (const HypoTrigger& trigger : input.triggers) {
        distances.push_back(flat_earth::distanceKm(36.23, 140.28, trigger.lat, trigger.lon));
    }
    std::sort(distances.begin(), distances.end());
    // distances[2] is the third nearest station after sorting. At 100 km the floor would be 2.5 +
    // 2 = 4.5 km; it is joined to the 999 km as a root of squares.
    const double floorKm = 2.5 + 0.02 * distances[2];
    EXPECT_NEAR(result.horizontalError, std::sqrt(999.0 * 999.0 + floorKm * floorKm), 1e-9);
}

TEST_F(HypoEstimatorEdges, ShallowHypocentresAreDifferentiatedAround10Km) {
    const HypoInput input = quakeUnderGrid(8, 3.0);
    const auto picks =
        Access::PickSet::all(input.triggers, std::vector<double>(8, 1.0), input.nowRel);
    for (const double depth : {3.0, 10.0, 30.0}) {
        SCOPED_TRACE(depth);
        testing::RecordingTravelTimes recording;
        HypoEstimator estimator(recording.source());
        const Access::Errors errors =
            Access::uncertainty(estimator, picks, {36.23, 140.28, depth}, input.nowRel);
        std::set<double> depths;
        for (const auto& call : recording.calls()) {
            depths.insert(call.depthKm);
        }
        // Steps of 8 km around a centre of at least 10 km keep the upper depth at 2 km or more: a
        // source at 3 km is examined at 2, 10 and 18, one at 30 km at 22, 30 and 38.
        const double centre = std::max(depth, 10.0);
        EXPECT_EQ(depths, (std::set<double>{centre - 8, centre, centre + 8}));
        // The count matches central differences in three coordinates: 1 centre, 3 x 2 single steps
        // and 3 pairs x 4 corners.
        EXPECT_EQ(recording.calls().size(), 19U);
        EXPECT_GE(errors.horizontalKm, 0.5);
        EXPECT_LE(errors.horizontalKm, 999.0);
        EXPECT_GE(errors.depthKm, 0.0);
        EXPECT_LE(errors.depthKm, 400.0);
    }
}

}  // namespace
}  // namespace varnek::hypo_estimator_test
