#include "services/hypo/estimator/pick_attention.h"

#include <algorithm>
#include <cmath>

namespace varnek::pick_attention {

namespace {

constexpr double kMinWeight = 0.02;
constexpr double kMaxWeight = 3.0;
// Scores are spread over e-folds of this width before they become weights.
constexpr double kScoreTemperature = 1.5;
// A residual of 6 sigma or more costs the same.
constexpr double kMaxZSquared = 36.0;
constexpr double kNonFiniteZ = 8.0;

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

double scoreOf(const HypoTrigger& trigger) {
    return std::log(trigger.confidence + 0.2) + 3.0 * std::log(trigger.quality + 0.15) +
           0.8 * std::log(networkTrust(trigger.network)) -
           0.5 * std::log(1.0 + std::max(trigger.onset, 0.0) / 10.0);
}

}  // namespace

double networkTrust(const QString& network) {
    if (network == u"knet") {
        return 1.0;
    }
    if (network == u"palert" || network == u"kma") {
        return 0.9;
    }
    if (network == u"seisjs") {
        return 0.85;
    }
    if (network == u"fdsn") {
        return 0.8;
    }
    return 0.7;
}

Attention computeAttention(const QList<HypoTrigger>& triggers, std::span<const double> zScores,
                           std::span<const double> outlierProb) {
    const std::size_t n = static_cast<std::size_t>(triggers.size());
    if (n == 0) {
        return {};
    }
    std::vector<double> scores(n);
    double top = -1e18;
    for (std::size_t i = 0; i < n; ++i) {
        double score = scoreOf(triggers[static_cast<qsizetype>(i)]);
        if (i < zScores.size()) {
            const double z = std::isfinite(zScores[i]) ? zScores[i] : kNonFiniteZ;
            score -= 0.5 * std::min(z * z, kMaxZSquared);
        }
        if (i < outlierProb.size()) {
            score -= 2.0 * outlierProb[i];
        }
        scores[i] = score;
        top = std::max(top, score);
    }
    double rawSum = 0.0;
    for (double& score : scores) {
        score = std::exp((score - top) / kScoreTemperature);
        rawSum += score;
    }
    Attention attention;
    attention.weights.reserve(n);
    double sum = 0.0;
    double sumSquares = 0.0;
    for (const double raw : scores) {
        const double weight =
            std::clamp(raw * static_cast<double>(n) / rawSum, kMinWeight, kMaxWeight);
        attention.weights.push_back(weight);
        sum += weight;
        sumSquares += weight * weight;
    }
    attention.effectiveCount = sumSquares > 0.0 ? sum * sum / sumSquares : 0.0;
    return attention;
}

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
