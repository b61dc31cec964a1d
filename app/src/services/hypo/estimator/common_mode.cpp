// Whether one common instant explains the onsets better than a travelling wave: a
// disturbance that reaches many stations at once is no earthquake.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "services/hypo/estimator/estimator_parts.h"

namespace varnek {

namespace {

using hypo_model::kOutlierDensity;

// Fits a single instant to all onsets and reports how well it explains them and how far apart the
// agreeing stations lie. The instant starts at the weighted median and is refined by averaging
// with weights that fade for onsets far from it; a last pass gathers cost, count and extent. The
// median works in buffers of the estimator, so ensure(n) has to come first.
constexpr int kIterations = 4;
constexpr double kInstantWeight = 1.0 - hypo_model::kOutlierWeight;

}  // namespace

HypoEstimator::CommonMode HypoEstimator::commonMode(const PickSet& picks) {
    const int n = picks.count;
    ensure(n);
    std::copy_n(picks.onset.begin(), n, m_medianValues.begin());
    std::copy_n(picks.weight.begin(), n, m_medianWeights.begin());
    double instant = weightedMedian(m_medianValues.data(), m_medianWeights.data(), n);
    // Captures instant by reference, so each call uses the latest refinement.
    const auto density = [&](int j) {
        return kInstantWeight * hypo_model::normalDensity(picks.onset[j] - instant, picks.sigma[j]);
    };
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        double sumWeight = 0.0;
        double sumWeightedOnset = 0.0;
        for (int j = 0; j < n; ++j) {
            const double g = density(j);
            const double s = picks.sigma[j];
            // The share of the onset that the instant explains, over its variance: at equal
            // shares, sigma 0.5 weighs four times as much as 1.0.
            const double w = picks.weight[j] * g / (g + kOutlierDensity) / (s * s);
            sumWeight += w;
            sumWeightedOnset += w * picks.onset[j];
        }
        // When hardly any onset supports the instant it stays put, which avoids dividing by almost
        // nothing.
        if (sumWeight > hypo_model::kNegligible) {
            instant = sumWeightedOnset / sumWeight;
        }
    }
    CommonMode common;
    double south = 0.0;
    double north = 0.0;
    double west = 0.0;
    double east = 0.0;
    for (int j = 0; j < n; ++j) {
        const double g = density(j);
        // The outlier density keeps the logarithm finite, so a stray onset adds a bounded cost.
        common.cost += picks.weight[j] * (-2.0 * std::log(g + kOutlierDensity));
        // Counts an onset only when its share g / (g + kOutlierDensity) is above two thirds; the
        // negated form also skips a density that is not a number.
        if (!(g > 2.0 * kOutlierDensity)) {
            continue;
        }
        if (common.count == 0) {
            south = north = picks.lat[j];
            west = east = picks.lon[j];
        }
        ++common.count;
        south = std::min(south, picks.lat[j]);
        north = std::max(north, picks.lat[j]);
        west = std::min(west, picks.lon[j]);
        east = std::max(east, picks.lon[j]);
    }
    if (common.count >= 2) {
        const double midLatRad = (south + north) / 2.0 * std::numbers::pi / 180.0;
        const double dx = (east - west) * 111.3 * std::cos(midLatRad);
        const double dy = (north - south) * 111.2;
        common.spanKm = std::sqrt(dx * dx + dy * dy);
    }
    return common;
}

}  // namespace varnek
