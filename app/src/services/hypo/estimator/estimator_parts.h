#pragma once

// The estimator's own records, shared by its source files and by nothing else.

#include <QList>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "services/hypo/estimator/hypo_estimator.h"

namespace varnek {

namespace hypo_model {

// Weights, sums and determinants at or below this are nothing.
constexpr double kNegligible = 1e-12;

// A pick is noise with this weight, spread evenly over 240 s.
constexpr double kOutlierWeight = 0.08;
constexpr double kOutlierDensity = kOutlierWeight / 240.0;  // 1/3000
constexpr double kInvSqrt2Pi = std::numbers::inv_sqrtpi / std::numbers::sqrt2;

// Normal density of a residual with its sigma.
inline double normalDensity(double residual, double sigma) {
    const double z = residual / sigma;
    return std::exp(-0.5 * z * z) * kInvSqrt2Pi / sigma;
}

// Distance from a trial hypocentre to a station at an epicentral distance, at least 3 km.
inline double hypocentralKm(double distanceKm, double depthKm) {
    const double depth = std::max(depthKm, 0.0);
    return std::max(3.0, std::sqrt(distanceKm * distanceKm + depth * depth));
}

inline double logistic(double y) {
    return 1.0 / (1.0 + std::exp(-y));
}

// How the fit explains a pick: as an outlier from an outlier probability of 0.5, else as
// an S arrival when its S responsibility exceeds its P responsibility, else as a P arrival;
// the residual over the sigma of that phase.
inline PickFit pickFitOf(double respP, double respS, double outlierProb, double residual,
                         double sigmaP, double sigmaS) {
    const bool sLike = respS > respP;
    return {residual / (sLike ? sigmaS : sigmaP),
            outlierProb >= 0.5 ? 2
            : sLike            ? 1
                               : 0,
            outlierProb};
}

}  // namespace hypo_model

// One evaluation set: the picks an evaluation runs over, packed.
struct HypoEstimator::PickSet {
    int count = 0;
    std::vector<double> lat;
    std::vector<double> lon;
    std::vector<double> onset;
    std::vector<double> sigma;      // onset sigma, at least 0.35 s
    std::vector<double> weight;     // attention weight
    std::vector<double> intensity;  // not-a-number without one
    std::vector<double> ampWeight;  // 0..1: how far the intensity can be trusted yet
    std::vector<double> lag;        // the trigger's lag factor
    bool hasAmp = false;            // some pick has an amplitude weight above 0

    // Every trigger, in input order.
    static PickSet all(const QList<HypoTrigger>& triggers, std::span<const double> weights,
                       double nowRel);
    // At most maxN triggers: the earliest (up to a third of maxN, at most 16), then the
    // heaviest, packed in input order.
    static PickSet subset(const QList<HypoTrigger>& triggers, std::span<const double> weights,
                          int maxN, double nowRel);

private:
    void reserve(int n);
    void add(const HypoTrigger& trigger, double weight, double nowRel);
};

// Packed quiet stations, at most 150.
struct HypoEstimator::QuietSet {
    int count = 0;
    std::vector<double> lat;
    std::vector<double> lon;
    std::vector<double> level;
    std::vector<double> weight;

    static QuietSet from(const QList<HypoQuietStation>& stations);
    static const QuietSet& empty();
};

// A candidate hypocentre.
struct HypoEstimator::Candidate {
    double lat = 0.0;
    double lon = 0.0;
    double depthKm = 0.0;
    double cost = 0.0;
    double stepKm = 0.0;  // first step of its refinement; 0: the default
};

// The rules of the candidate round: the lowest score wins and the earlier on a tie. The
// seed scores with a bonus of 2 (the previous solution is kept unless another is clearly
// better), and stays unmoved when its refined point scores no better than itself.
class HypoEstimator::CandidateContest {
public:
    static constexpr double kSeedBonus = 2.0;

    void offer(const Candidate& candidate, double score);
    // The seed, refined and as it came, each with its cost on the comparison set.
    void offerSeed(const Candidate& refined, double refinedCost, const Candidate& seed,
                   double seedCost);
    const std::optional<Candidate>& best() const { return m_best; }

private:
    std::optional<Candidate> m_best;
    double m_bestScore = 0.0;
};

struct HypoEstimator::CommonMode {
    double cost = 0.0;
    int count = 0;
    double spanKm = 0.0;
};

struct HypoEstimator::Errors {
    double horizontalKm = 0.0;
    double depthKm = 0.0;
};

}  // namespace varnek
