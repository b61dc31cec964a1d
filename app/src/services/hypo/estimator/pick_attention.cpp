#include "services/hypo/estimator/pick_attention.h"

#include <algorithm>
#include <cmath>

namespace varnek::pick_attention {
namespace {

// A quiet neighbour speaks against the pick once the pick is older than the travel
// delay to it: distance at 5 km/s plus a margin, with a soft edge.
constexpr double kQuietApparentKmS = 5.0;
constexpr double kQuietMarginS = 4.0;
constexpr double kQuietEdgeS = 1.5;
// A triggered neighbour agrees within its distance at 4 km/s plus a margin and both
// onsets' uncertainties.
constexpr double kTriggeredApparentKmS = 4.0;
constexpr double kTriggeredMarginS = 1.5;
// Prior weights of agreement and total: 0.6 / 1.2 is the answer without neighbours.
constexpr double kAgreementPrior = 0.6;
constexpr double kTotalPrior = 1.2;

}  // namespace

double coherenceOf(std::span<const std::pair<StationTrackView, double>> neighbours, double now,
                   double onset, double onsetSigma) {
    double against = 0.0;
    double agreement = 0.0;
    for (const auto& [view, distanceKm] : neighbours) {
        if (!view.triggered || std::isnan(view.onsetT)) {
            const double overdueS = now - onset - distanceKm / kQuietApparentKmS - kQuietMarginS;
            against +=
                1.0 / (1.0 + std::exp(-overdueS / kQuietEdgeS)) * std::exp(-view.cusum / 1.5);
            // A neighbour whose sum is rising has half a say for the pick.
            agreement += 0.5 * (1.0 - std::exp(-view.cusum / 4.0));
            continue;
        }
        const double u =
            std::abs(onset - view.onsetT) /
            (distanceKm / kTriggeredApparentKmS + kTriggeredMarginS + onsetSigma + view.onsetErrS);
        const double strength = std::min((1.0 - std::exp(-view.peakCusum / 4.0)) / 0.5, 1.0);
        agreement += std::exp(-u * u / 2.0) * strength;
    }
    return (kAgreementPrior + agreement) / (agreement + against + kTotalPrior);
}

}  // namespace varnek::pick_attention
