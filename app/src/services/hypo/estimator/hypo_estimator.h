#pragma once

#include <QList>

#include <optional>
#include <span>
#include <vector>

#include "seismology/travel_time.h"
#include "services/hypo/estimator/hypo_input.h"
#include "services/hypo/estimator/hypo_result.h"
#include "services/hypo/estimator/pick_attention.h"

namespace varnek {

// Locates an earthquake from station onsets: latitude, longitude, depth, origin time and,
// when the stations report intensities, a magnitude. It minimises a robust cost over the
// hypocentre: for a trial point the origin time, a velocity scale and a pick lag are solved
// in closed form, every onset is explained as a P arrival, an S arrival or noise, a
// magnitude is fitted to the intensities, and quiet stations that should already have felt
// the trial event count against it. The search: a coarse grid over groups of stations, a
// pattern search from the best cells, the seed and the first stations, two passes of
// re-weighting the picks, and a shallow retry of deep solutions.
//
// A pure computation: no input or output, no exceptions, not-a-number for an absent value.
// One instance serves one solve at a time (its work arrays are shared by the evaluations);
// it keeps them between solves, grown to the largest pick count seen. The travel times come
// from the source given at construction, asked once per evaluation; a source holding its
// own tables (travel_time::TravelTableSnapshot) lets the solve run on any thread.
class HypoEstimator {
public:
    // Picks of the search set, the intermediate set and the comparison set.
    static constexpr int kSearchPicks = 48;
    static constexpr int kIntermediatePicks = 160;
    static constexpr int kComparisonPicks = 600;
    // Cost evaluations per solve; a soft limit, tested before each candidate and each
    // refinement pass, so a solve may run a little past it.
    static constexpr int kMaxEvaluations = 6000;
    static constexpr double kMinDepthKm = 2.0;
    static constexpr double kMaxDepthKm = 700.0;

    explicit HypoEstimator(travel_time::TravelTimeSource travelTimes = &travel_time::travelTimeFor);
    ~HypoEstimator();
    HypoEstimator(const HypoEstimator&) = delete;
    HypoEstimator& operator=(const HypoEstimator&) = delete;

    // None with fewer than 3 triggers, when no candidate could be formed, or when the
    // evaluation limit was spent before the first candidate. With `fresh` true the grid
    // search runs even when a seed is given; without a seed it always runs.
    std::optional<HypoResult> solve(const HypoInput& input, bool fresh,
                                    const std::optional<HypoSeed>& seed);

    // Cost evaluations of the current (or last) solve.
    int evalCount() const { return m_evalCount; }

private:
    friend struct HypoEstimatorTestAccess;
    struct PickSet;
    struct QuietSet;
    struct Candidate;
    class CandidateContest;
    struct CommonMode;
    struct Errors;

    // The cost of a trial hypocentre; its parts stay in the work arrays and the outputs of
    // the last evaluation.
    double eval(const PickSet& picks, const QuietSet& quiet, double nowRel, double lat, double lon,
                double depthKm, bool useAmp = true, bool useQuiet = true);
    // The intensity misfit of the last evaluation's fit; sets the magnitude (not-a-number
    // when no pick can give one).
    double amplitudeMisfit(const PickSet& picks, double nowRel, double depthKm);
    // What the silence of the quiet stations says against the last evaluation's fit, 0..60.
    double quietPenalty(const QuietSet& quiet,
                        const travel_time::TravelTimeFunction::AtDepth& arrivals, double nowRel,
                        double lat, double lon, double depthKm) const;
    // Pattern search from a start point with a first step; the budget counts probes.
    Candidate refine(const PickSet& picks, const QuietSet& quiet, int probeBudget, double nowRel,
                     double lat, double lon, double depthKm, double firstStepKm,
                     bool lockDepth = false);
    // Grid cells of the station groups and the first stations, best first, with a deep copy
    // of the best last.
    std::vector<Candidate> coarse(const QList<HypoTrigger>& triggers, const PickSet& search);
    std::vector<Candidate> gridSearch(const QList<HypoTrigger>& group, const PickSet& search,
                                      int keep);
    static std::vector<QList<HypoTrigger>> clusters(const QList<HypoTrigger>& triggers);
    // Weighted median of the first n values; sorts both arrays in place.
    static double weightedMedian(double* values, double* weights, int n);
    void ensure(int n);

    // A solution deeper than 35 km tried again at locked shallow depths; the search goes on
    // from the better of them when it costs at most 10 more on all triggers.
    Candidate retryShallow(const Candidate& best, const PickSet& search, const PickSet& all,
                           const QuietSet& quiet, double nowRel);
    HypoResult finish(const QList<HypoTrigger>& triggers, const Attention& attention,
                      const QuietSet& quiet, const Candidate& best, double nowRel);
    CommonMode commonMode(const PickSet& picks);
    Errors uncertainty(const PickSet& picks, const QuietSet& quiet, const Candidate& at,
                       double nowRel);

    travel_time::TravelTimeSource m_travelTimes;
    int m_evalCount = 0;
    int m_capacity = 0;
    // Per pick, written by every evaluation and read by the steps after it.
    std::vector<double> m_distance;
    std::vector<double> m_tP;
    std::vector<double> m_tS;
    std::vector<double> m_sigmaP;
    std::vector<double> m_sigmaS;
    std::vector<double> m_respP;
    std::vector<double> m_respS;
    std::vector<double> m_outlierProb;
    std::vector<double> m_residual;
    std::vector<double> m_pickMagnitude;
    std::vector<double> m_sRamp;
    std::vector<double> m_sPrior;
    // Scratch of the weighted median.
    std::vector<double> m_medianValues;
    std::vector<double> m_medianWeights;
    // Outputs of the last evaluation.
    double m_originTime = 0.0;
    double m_velocityScale = 0.0;
    double m_pickLag = 0.0;
    double m_timeCost = 0.0;
    double m_magnitude;
    double m_quietPenalty = 0.0;
};

namespace hypo_estimator {

// Groups of triggers close enough in place and time to belong to one event: two triggers
// join when they are at most 150 km apart and their onsets differ by at most a quarter of
// that distance in seconds plus 6. Each group lists its trigger indices ascending; only
// groups of 3 or more, largest first (equal sizes in the order of their first index).
std::vector<std::vector<int>> clusterTriggers(const QList<HypoTrigger>& triggers);

}  // namespace hypo_estimator
}  // namespace varnek
