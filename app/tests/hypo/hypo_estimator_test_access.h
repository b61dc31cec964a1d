/*
 * Gives tests static entry to the nested types, single steps and last results that HypoEstimator
 * keeps private. The functions forward to the estimator's members, and those that need quiet
 * stations pass an empty set, except eval, which takes the caller's. State stays in the estimator
 * the test passes in, so the order of calls on one estimator matters when its results are read.
 */
#pragma once

#include "services/hypo/estimator/estimator_parts.h"

namespace varnek {

// Reaches the estimator's private steps, which tests drive one by one.
struct HypoEstimatorTestAccess {
    using PickSet = HypoEstimator::PickSet;
    using QuietSet = HypoEstimator::QuietSet;
    using Candidate = HypoEstimator::Candidate;
    using CandidateContest = HypoEstimator::CandidateContest;
    using Errors = HypoEstimator::Errors;

    static double eval(HypoEstimator& estimator, const PickSet& picks, const QuietSet& quiet,
                       double nowRel, double lat, double lon, double depthKm) {
        return estimator.eval(picks, quiet, nowRel, lat, lon, depthKm);
    }
    // Refers to the latest evaluation made on this estimator, as does magnitude below; another
    // eval replaces it.
    static double quietPenalty(const HypoEstimator& estimator) { return estimator.m_quietPenalty; }
    static double magnitude(const HypoEstimator& estimator) { return estimator.m_magnitude; }
    // The place, depth and stepKm describe where the search starts and how far it first moves;
    // with lockDepth the result keeps the depthKm given here.
    static Candidate refine(HypoEstimator& estimator, const PickSet& picks, int budget,
                            double nowRel, double lat, double lon, double depthKm, double stepKm,
                            bool lockDepth) {
        return estimator.refine(picks, QuietSet::empty(), budget, nowRel, lat, lon, depthKm, stepKm,
                                lockDepth);
    }
    static Candidate retryShallow(HypoEstimator& estimator, const Candidate& best,
                                  const PickSet& search, const PickSet& all, double nowRel) {
        return estimator.retryShallow(best, search, all, QuietSet::empty(), nowRel);
    }
    static std::vector<QList<HypoTrigger>> clusters(const QList<HypoTrigger>& triggers) {
        return HypoEstimator::clusters(triggers);
    }
    // Both vectors are reordered in place, hence the non-const references. They must be equally
    // long, since only the length of values is passed on.
    static double weightedMedian(std::vector<double>& values, std::vector<double>& weights) {
        return HypoEstimator::weightedMedian(values.data(), weights.data(),
                                             static_cast<int>(values.size()));
    }
    static Errors uncertainty(HypoEstimator& estimator, const PickSet& picks, const Candidate& at,
                              double nowRel) {
        return estimator.uncertainty(picks, QuietSet::empty(), at, nowRel);
    }
    // Attention is computed here from the same triggers, so its weights match them one to one.
    static HypoResult finish(HypoEstimator& estimator, const QList<HypoTrigger>& triggers,
                             const Candidate& at, double nowRel) {
        return estimator.finish(triggers, pick_attention::computeAttention(triggers),
                                QuietSet::empty(), at, nowRel);
    }
};

}  // namespace varnek
