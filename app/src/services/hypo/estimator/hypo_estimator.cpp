/*
 * Runs one solve from triggers to a finished result. Starting points come from the coarse grid,
 * the previous solution or both; each is refined on a small search set and scored on a separate
 * comparison set. The winner then alternates between new pick weights and short refinements, gets
 * a wider set when there are many triggers, and is tried again at shallow depth if it came out
 * deep. Every cost comes from eval(), which also leaves residuals and outlier probabilities in
 * shared members, so the order of calls matters.
 */
#include "services/hypo/estimator/hypo_estimator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "services/hypo/estimator/estimator_parts.h"

namespace varnek {

namespace {

constexpr double kGridStepKm = 40.0;
constexpr double kSeedStepKm = 25.0;
constexpr int kCandidateProbes = 320;
constexpr int kReweightPasses = 2;
constexpr int kReweightProbes = 160;
constexpr double kReweightStepKm = 8.0;
constexpr int kIntermediateProbes = 200;
constexpr double kIntermediateStepKm = 20.0;
// Deep solutions are tried again at locked shallow depths; within this much cost of the
// deep one the search goes on from the shallow one.
constexpr double kDeepSolutionKm = 35.0;
constexpr double kShallowRetryMarginCost = 10.0;
constexpr int kLockedProbes = 120;
constexpr double kLockedStepKm = 15.0;
constexpr int kFreedProbes = 60;
constexpr double kFreedStepKm = 4.0;

}  // namespace

HypoEstimator::HypoEstimator(travel_time::TravelTimeSource travelTimes)
    : m_travelTimes(std::move(travelTimes)), m_magnitude(std::nan("")) {}

HypoEstimator::~HypoEstimator() = default;

std::optional<HypoResult> HypoEstimator::solve(const HypoInput& input, bool fresh,
                                               const std::optional<HypoSeed>& seed) {
    const QList<HypoTrigger>& triggers = input.triggers;
    if (triggers.size() < 3) {
        return std::nullopt;
    }
    m_evalCount = 0;
    const double nowRel = input.nowRel;
    const QuietSet quiet = QuietSet::from(input.quiet);
    Attention attention = pick_attention::computeAttention(triggers);
    PickSet search = PickSet::subset(triggers, attention.weights, kSearchPicks, nowRel);

    // With a seed and no fresh start the grid is skipped and the seed is the only candidate.
    const bool gridRuns = fresh || !seed;
    std::vector<Candidate> candidates;
    if (gridRuns) {
        candidates = coarse(triggers, search);
    }
    if (seed) {
        // The seed must stay last: the loop below recognises it by its position.
        candidates.push_back(
            {seed->lat, seed->lon, std::clamp(seed->depthKm, kMinDepthKm, kMaxDepthKm), 0.0, 0.0});
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    // The comparison set keeps the first weights for the whole solve.
    const PickSet comparison =
        PickSet::subset(triggers, attention.weights, kComparisonPicks, nowRel);
    // Costs from different pick sets or weights can't be compared, so candidates are ranked
    // through this one set.
    const auto compared = [&](const Candidate& at) {
        return eval(comparison, quiet, nowRel, at.lat, at.lon, at.depthKm);
    };

    CandidateContest contest;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // The budget is checked between candidates, so a refinement that has begun is completed.
        // Candidates at the end of the list, the seed among them, may go untried.
        if (m_evalCount > kMaxEvaluations) {
            break;
        }
        const Candidate& start = candidates[i];
        const double step = start.stepKm > 0.0 ? start.stepKm
                            : gridRuns         ? kGridStepKm
                                               : kSeedStepKm;
        const Candidate refined = refine(search, quiet, kCandidateProbes, nowRel, start.lat,
                                         start.lon, start.depthKm, step);
        const bool isSeed = seed && i + 1 == candidates.size();
        if (isSeed) {
            const double refinedCost = compared(refined);
            // The unmoved seed is scored as well, since the contest may keep it in place of its
            // refined point.
            contest.offerSeed(refined, refinedCost, start, compared(start));
        } else {
            contest.offer(refined, compared(refined));
        }
    }
    // There is no winner if the grid had used up the budget before the first candidate.
    if (!contest.best()) {
        return std::nullopt;
    }
    Candidate best = *contest.best();

    for (int pass = 0; pass < kReweightPasses; ++pass) {
        const PickSet all = PickSet::all(triggers, attention.weights, nowRel);
        // Called for what it stores, not for its cost: the loop below reads the residuals and
        // sigmas at the winning point. The set holds every trigger in input order, so index j is
        // also the trigger's index.
        eval(all, quiet, nowRel, best.lat, best.lon, best.depthKm);
        std::vector<double> zScores(static_cast<std::size_t>(all.count));
        for (int j = 0; j < all.count; ++j) {
            // The P sigma, also for picks explained as S.
            zScores[static_cast<std::size_t>(j)] = m_residual[j] / m_sigmaP[j];
        }
        attention = pick_attention::computeAttention(
            triggers, zScores,
            std::span(m_outlierProb.data(), static_cast<std::size_t>(all.count)));
        search = PickSet::subset(triggers, attention.weights, kSearchPicks, nowRel);
        best = refine(search, quiet, kReweightProbes, nowRel, best.lat, best.lon, best.depthKm,
                      kReweightStepKm);
    }

    // With no more triggers than the search set holds, a larger set would add no picks.
    if (triggers.size() > kSearchPicks) {
        const PickSet intermediate =
            PickSet::subset(triggers, attention.weights, kIntermediatePicks, nowRel);
        const Candidate refined = refine(intermediate, quiet, kIntermediateProbes, nowRel, best.lat,
                                         best.lon, best.depthKm, kIntermediateStepKm);
        const double refinedCost = compared(refined);
        // The wider fit replaces the current point only when it is strictly better on the
        // comparison set.
        if (refinedCost < compared(best)) {
            best = refined;
        }
    }

    best = retryShallow(best, search, PickSet::all(triggers, attention.weights, nowRel), quiet,
                        nowRel);
    return finish(triggers, attention, quiet, best, nowRel);
}

// Arrival times often constrain depth poorly, so a deep answer must beat the shallow ones by a
// clear margin. Solutions at 35 km or less come back unchanged.
HypoEstimator::Candidate HypoEstimator::retryShallow(const Candidate& best, const PickSet& search,
                                                     const PickSet& all, const QuietSet& quiet,
                                                     double nowRel) {
    if (!(best.depthKm > kDeepSolutionKm)) {
        return best;
    }
    // The search runs on the small set, but deep and shallow are judged on all picks.
    const double deepCost = eval(all, quiet, nowRel, best.lat, best.lon, best.depthKm);
    std::optional<Candidate> shallow;
    double shallowCost = 0.0;
    for (const double lockedKm : {8.0, 25.0}) {
        const Candidate locked = refine(search, quiet, kLockedProbes, nowRel, best.lat, best.lon,
                                        lockedKm, kLockedStepKm, /*lockDepth=*/true);
        const double cost = eval(all, quiet, nowRel, locked.lat, locked.lon, locked.depthKm);
        if (!shallow || cost < shallowCost) {
            shallow = locked;
            shallowCost = cost;
        }
    }
    // With a deep cost of 120, a shallow cost of 128 is within the margin and wins, while 131
    // leaves the deep solution. The negated form also keeps the deep one when a cost is
    // not-a-number.
    if (!(shallowCost <= deepCost + kShallowRetryMarginCost)) {
        return best;
    }
    // Starts from the better locked point without the depth lock and with small steps, so the
    // depth can settle near it.
    return refine(search, quiet, kFreedProbes, nowRel, shallow->lat, shallow->lon, shallow->depthKm,
                  kFreedStepKm);
}

}  // namespace varnek
