/*
 * Turns the raw figures of a solution into bounded scores. locationScoreParts maps each figure to
 * a part of its own and total folds the parts into one number, while detectionInstant rates the
 * detection separately.
 */
#include "services/hypo/tracker/hypo_scoring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace varnek {

double LocationScoreParts::total() const {
    const std::array<std::pair<double, double>, 7> weighted{{
        {fitPart, 0.2},
        {errorPart, 0.3},
        {gapPart, 0.1},
        {networkPart, 0.15},
        {significancePart, 0.1},
        {quietPart, 0.05},
        {stabilityPart, 0.1},
    }};
    double logSum = 0.0;
    for (const auto& [part, weight] : weighted) {
        // The weights add up to 1, so seven full parts give 100. The floor keeps the logarithm
        // finite: an errorPart of 0 with the rest at 1 gives 0.02^0.3, about 31.
        logSum += weight * std::log(std::clamp(part, 0.02, 1.0));
    }
    return std::clamp(100.0 * std::exp(logSum), 0.0, 100.0);
}

namespace hypo_scoring {

double detectionInstant(double neff, double significance) {
    if (significance <= 0) {
        return 0.0;
    }
    const double fromSignificance = 1.0 - std::exp(-significance / 18.0);
    // Zero stations still leave a factor of 0.4; significance 18 with neff 4 gives 0.63 * 0.78,
    // about 0.49.
    const double fromStations = 0.4 + 0.6 * (1.0 - std::exp(-std::max(neff, 0.0) / 4.0));
    return std::clamp(fromSignificance * fromStations, 0.0, 1.0);
}

LocationScoreParts locationScoreParts(double neff, double gapDeg, double horizErrKm, double chi,
                                      double quietPenalty, double significance, double stability) {
    // A chi up to 1 counts as a perfect fit and 3 halves the part, as does a 25 km error; a 360
    // degree gap still leaves 0.35.
    return {
        .fitPart = 1.0 / (1.0 + std::max(chi - 1.0, 0.0) / 2.0),
        .errorPart = 1.0 / (1.0 + std::pow(std::max(horizErrKm, 0.0) / 25.0, 1.5)),
        .gapPart = 1.0 - 0.65 * std::pow(std::clamp(gapDeg / 360.0, 0.0, 1.0), 1.2),
        .networkPart = 1.0 - std::exp(-std::max(neff, 0.0) / 6.0),
        .significancePart = 1.0 - std::exp(-std::max(significance, 0.0) / 25.0),
        .quietPart = 1.0 - std::min(std::max(quietPenalty, 0.0) / 40.0, 1.0),
        .stabilityPart = std::clamp(stability, 0.0, 1.0),
    };
}

}  // namespace hypo_scoring
}  // namespace varnek
