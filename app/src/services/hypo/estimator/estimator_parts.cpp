/*
 * Prepares the estimator's input and picks among its results. Triggers become parallel arrays in a
 * PickSet, with a floor on sigma and a weight for the amplitude, and long lists are thinned to a
 * given size. Quiet stations are thinned by even steps through their list. CandidateContest then
 * keeps the candidate with the lowest score it has been offered.
 */
#include "services/hypo/estimator/estimator_parts.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace varnek {

namespace {

// Onset weights divide by sigma squared, so this floor keeps one very sharp pick from outweighing
// the rest.
constexpr double kMinOnsetSigma = 0.35;
// No intensity counts in the first 2 s after the onset; all of it after 10 s.
constexpr double kAmpDelayS = 2.0;
constexpr double kAmpRampS = 8.0;
// A level threshold at or below this is unknown.
constexpr double kUnknownLevel = -90.0;
constexpr int kMaxEarliest = 16;
// Weights closer than this are a tie, broken by a spread of the index.
constexpr double kWeightTie = 1e-6;
constexpr double kGoldenFraction = 0.6180339887498949;
constexpr int kMaxQuiet = 150;

// The fractional part scatters neighbouring indices over 0..1: 1 gives 0.618, 2 gives 0.236, 3
// gives 0.854. Tied picks are thus drawn from the whole list, not just its start.
double spreadOf(int index) {
    const double x = index * kGoldenFraction;
    return x - std::floor(x);
}

}  // namespace

void HypoEstimator::PickSet::reserve(int n) {
    for (std::vector<double>* array :
         {&lat, &lon, &onset, &sigma, &weight, &intensity, &ampWeight, &lag}) {
        array->reserve(static_cast<std::size_t>(n));
    }
}

// Both paths push one value onto each array, because an index must mean the same pick in all of
// them.
void HypoEstimator::PickSet::add(const HypoTrigger& trigger, double pickWeight, double nowRel) {
    ++count;
    lat.push_back(trigger.lat);
    lon.push_back(trigger.lon);
    onset.push_back(trigger.onset);
    sigma.push_back(std::max(trigger.onsetSigma, kMinOnsetSigma));
    weight.push_back(pickWeight);
    lag.push_back(trigger.lagFactor);
    // The pick still counts by its onset; weight 0 marks its amplitude as unusable.
    if (!std::isfinite(trigger.peakIntensity)) {
        intensity.push_back(std::nan(""));
        ampWeight.push_back(0.0);
        return;
    }
    intensity.push_back(trigger.peakIntensity);
    // Six seconds after the onset this gives (6 - 2) / 8 = 0.5. A peak 0.6 above a known threshold
    // then halves it to 0.25, while a peak at or below the threshold keeps a twentieth.
    double amp = std::clamp((nowRel - trigger.onset - kAmpDelayS) / kAmpRampS, 0.0, 1.0);
    if (trigger.levelThreshold > kUnknownLevel) {
        amp *= std::clamp((trigger.peakIntensity - trigger.levelThreshold) / 1.2, 0.05, 1.0);
    }
    ampWeight.push_back(amp);
    hasAmp = hasAmp || amp > 0.0;
}

HypoEstimator::PickSet HypoEstimator::PickSet::all(const QList<HypoTrigger>& triggers,
                                                   std::span<const double> weights, double nowRel) {
    PickSet picks;
    picks.reserve(static_cast<int>(triggers.size()));
    for (qsizetype i = 0; i < triggers.size(); ++i) {
        picks.add(triggers[i], weights[static_cast<std::size_t>(i)], nowRel);
    }
    return picks;
}

// Takes the front of the list first, then the heaviest of the rest. With maxN 30 and 100 triggers,
// the first 10 are kept and 20 more are chosen from the other 90.
HypoEstimator::PickSet HypoEstimator::PickSet::subset(const QList<HypoTrigger>& triggers,
                                                      std::span<const double> weights, int maxN,
                                                      double nowRel) {
    const int n = static_cast<int>(triggers.size());
    if (maxN >= n) {
        return all(triggers, weights, nowRel);
    }
    const int earliest = std::min(maxN / 3, kMaxEarliest);
    std::vector<int> rest(static_cast<std::size_t>(n - earliest));
    std::iota(rest.begin(), rest.end(), earliest);
    const auto heavierFirst = [&](int a, int b) {
        const double wa = weights[static_cast<std::size_t>(a)];
        const double wb = weights[static_cast<std::size_t>(b)];
        if (std::abs(wa - wb) > kWeightTie) {
            return wa > wb;
        }
        return spreadOf(a) < spreadOf(b);
    };
    // Stable: the tie band makes the order intransitive, which an unstable sort may not survive.
    std::stable_sort(rest.begin(), rest.end(), heavierFirst);
    // Marking first and adding in a second walk keeps the picks in the order of triggers, whatever
    // order the sort gave.
    std::vector<char> chosen(static_cast<std::size_t>(n), 0);
    std::fill_n(chosen.begin(), earliest, 1);
    for (int k = 0; k < maxN - earliest; ++k) {
        chosen[static_cast<std::size_t>(rest[static_cast<std::size_t>(k)])] = 1;
    }
    PickSet picks;
    picks.reserve(maxN);
    for (int i = 0; i < n; ++i) {
        if (chosen[static_cast<std::size_t>(i)] != 0) {
            picks.add(triggers[i], weights[static_cast<std::size_t>(i)], nowRel);
        }
    }
    return picks;
}

HypoEstimator::QuietSet HypoEstimator::QuietSet::from(const QList<HypoQuietStation>& stations) {
    const qsizetype n = stations.size();
    QuietSet quiet;
    const auto add = [&](const HypoQuietStation& station) {
        ++quiet.count;
        quiet.lat.push_back(station.lat);
        quiet.lon.push_back(station.lon);
        quiet.level.push_back(station.levelThreshold);
        quiet.weight.push_back(station.weight);
    };
    if (n <= kMaxQuiet) {
        for (const HypoQuietStation& station : stations) {
            add(station);
        }
        return quiet;
    }
    for (qsizetype k = 0; k < kMaxQuiet; ++k) {
        // With more than kMaxQuiet stations the step exceeds 1, so no station is taken twice: 300
        // stations give indices 0, 2, 4 up to 298.
        add(stations[k * n / kMaxQuiet]);
    }
    return quiet;
}

// One shared instance that lives until the program ends, so the reference may be kept.
const HypoEstimator::QuietSet& HypoEstimator::QuietSet::empty() {
    static const QuietSet none;
    return none;
}

void HypoEstimator::CandidateContest::offer(const Candidate& candidate, double score) {
    // Strictly lower wins, so of equal scores the one offered first stays.
    if (!m_best || score < m_bestScore) {
        m_best = candidate;
        m_bestScore = score;
    }
}

// Only the better of the two enters the contest, and a tie goes to the unrefined seed. Both get
// the same bonus, which favours them over candidates passed to offer() directly, not over each
// other.
void HypoEstimator::CandidateContest::offerSeed(const Candidate& refined, double refinedCost,
                                                const Candidate& seed, double seedCost) {
    const double refinedScore = refinedCost - kSeedBonus;
    const double seedScore = seedCost - kSeedBonus;
    if (seedScore <= refinedScore) {
        offer(seed, seedScore);
    } else {
        offer(refined, refinedScore);
    }
}

}  // namespace varnek
