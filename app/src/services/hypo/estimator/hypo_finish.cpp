// From the chosen hypocentre to the result: pick fits, residual statistics, magnitude
// fit, significance, coverage and errors.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "services/hypo/estimator/amplitude_model.h"
#include "services/hypo/estimator/azimuth.h"
#include "services/hypo/estimator/estimator_parts.h"

namespace varnek {

namespace {

// Compared with each pick's amplitude weight when the intensity RMS is taken; picks below it still
// count in the arrival statistics.
constexpr double kMinIntensityFitWeight = 0.3;
// The picks that most support a solution may be what made it: significance leaves them out.
constexpr std::size_t kStrongestPicksLeftOut = 4;
constexpr double kSignificanceOffset = 10.0;
constexpr double kPoorCoverageGapDeg = 200.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The third-nearest station distance (the farthest with fewer than three; 0 with none).
double thirdNearest(std::vector<double> distances) {
    // Without this return, size() - 1 would wrap to a huge value and index 2 of an empty vector
    // would be read. With two distances, 10 and 40, the index becomes 1 and the answer is 40.
    if (distances.empty()) {
        return 0.0;
    }
    std::stable_sort(distances.begin(), distances.end());
    return distances[std::min<std::size_t>(2, distances.size() - 1)];
}

}  // namespace

// Evaluates the chosen point once on all triggers, then reads everything but the errors from what
// that evaluation left in the work arrays. Index j means the same pick in the triggers, the
// attention weights, the pick set and the arrays, so none of them may be reordered here.
HypoResult HypoEstimator::finish(const QList<HypoTrigger>& triggers, const Attention& attention,
                                 const QuietSet& quiet, const Candidate& best, double nowRel) {
    const PickSet all = PickSet::all(triggers, attention.weights, nowRel);
    const int n = all.count;
    HypoResult result;
    result.lat = best.lat;
    result.lon = best.lon;
    result.depthKm = best.depthKm;
    // Sets the origin time, magnitude, quiet penalty and per-pick arrays read below. Another trial
    // point evaluated before the last of those reads would mix two hypocentres in one result.
    result.cost = eval(all, quiet, nowRel, best.lat, best.lon, best.depthKm);
    result.originTime = m_originTime;
    result.pickCount = n;
    result.usedQuiet = quiet.count > 0;
    // A not-a-number magnitude leaves the optional empty, which also skips the intensity RMS
    // below.
    if (std::isfinite(m_magnitude)) {
        result.magnitude = m_magnitude;
    }
    result.quietPenalty = m_quietPenalty;
    result.effectivePicks = attention.effectiveCount;
    const double timeCost = m_timeCost;

    const CommonMode common = commonMode(all);
    // Only the time part of the cost is compared, because result.cost also carries the amplitude
    // and quiet terms.
    result.commonModeMargin = common.cost - timeCost;
    result.commonModeCount = common.count;
    result.commonModeSpanKm = common.spanKm;

    double inlierWeight = 0.0;
    double sumZSquared = 0.0;
    double sumAbs = 0.0;
    double sumSquared = 0.0;
    result.fits.reserve(n);
    for (int j = 0; j < n; ++j) {
        const PickFit fit = hypo_model::pickFitOf(m_respP[j], m_respS[j], m_outlierProb[j],
                                                  m_residual[j], m_sigmaP[j], m_sigmaS[j]);
        result.fits.append(fit);
        if (fit.phase == 2) {
            ++result.outlierCount;
        } else {
            ++result.inlierCount;
            result.sPhaseCount += fit.phase == 1 ? 1 : 0;
        }
        const double q = fit.outlierProb;
        const double r = m_residual[j];
        const double z = fit.normResidual;
        // The counts above are a hard split, but the sums are soft: a pick with outlier
        // probability 0.6 is counted as an outlier and still adds to the residual statistics with
        // weight 0.4.
        const double v = 1.0 - q;
        inlierWeight += v;
        sumZSquared += v * z * z;
        sumAbs += v * std::abs(r);
        sumSquared += v * r * r;
    }
    const bool anyInlier = inlierWeight > 0.0;
    // Without inlier weight the division would be 0/0, so fixed bad values stand in for the means.
    result.rmsResidual = anyInlier ? std::sqrt(sumSquared / inlierWeight) : kInfinity;
    result.meanAbsResidual = anyInlier ? sumAbs / inlierWeight : kInfinity;
    result.meanSqZ = anyInlier ? sumZSquared / inlierWeight : 99.0;

    if (result.magnitude) {
        double sumWeight = 0.0;
        double sumSquares = 0.0;
        for (int j = 0; j < n; ++j) {
            const double a = all.ampWeight[j];
            // Written as a negated comparison so that a not-a-number weight is skipped too.
            if (!std::isfinite(all.intensity[j]) || !(a >= kMinIntensityFitWeight)) {
                continue;
            }
            const double residual =
                all.intensity[j] -
                AmplitudeModel::intensity(*result.magnitude,
                                          hypo_model::hypocentralKm(m_distance[j], best.depthKm),
                                          best.depthKm);
            sumWeight += a;
            sumSquares += a * residual * residual;
        }
        result.intensityRms = sumWeight > 0.0 ? std::sqrt(sumSquares / sumWeight) : 0.0;
    }

    // Each pick's log-likelihood ratio against pure noise: the outlier density over its
    // likelihood is its outlier probability.
    std::vector<double> support(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const HypoTrigger& trigger = triggers[j];
        // Quality scales the support from 0 at 0.55 to 1 at 0.75. With confidence 0.8, quality
        // 0.65 and outlier probability 0.01 this gives 0.8 * 0.5 * 4.61, about 1.84; an outlier
        // probability of 1 gives 0.
        support[static_cast<std::size_t>(j)] =
            std::clamp(trigger.confidence, 0.0, 1.0) *
            std::clamp((trigger.quality - 0.55) / 0.2, 0.0, 1.0) * -std::log(m_outlierProb[j]);
    }
    // Descending order puts the strongest picks first, where the loop below skips them.
    std::stable_sort(support.begin(), support.end(), std::greater<>());
    double significance = -kSignificanceOffset;
    // Supports of 6, 5, 4, 4, 3 and 2 give -10 + 3 + 2 = -5: the score turns positive only when
    // the picks after the first four add up to more than 10.
    for (std::size_t k = kStrongestPicksLeftOut; k < support.size(); ++k) {
        significance += support[k];
    }
    result.significance = significance;

    std::vector<LatLng> stations;
    stations.reserve(static_cast<std::size_t>(n));
    // Every trigger station counts towards the gap, including those whose pick was judged an
    // outlier.
    for (const HypoTrigger& trigger : triggers) {
        stations.push_back({trigger.lat, trigger.lon});
    }
    result.gapDeg = azimuth::coverageOf(stations, best.lat, best.lon).gapDeg;
    result.poorCoverage = result.gapDeg >= kPoorCoverageGapDeg;

    // The work arrays may be longer than this solve's pick count, so only the first n distances
    // are taken. They are passed as a copy, which keeps the sort from disturbing the pick order.
    const double floorKm = 2.5 + 0.02 * thirdNearest({m_distance.begin(), m_distance.begin() + n});
    // The error step evaluates around the hypocentre, so it runs after everything that
    // reads the work arrays.
    const Errors errors = uncertainty(all, quiet, best, nowRel);
    // The two errors add in quadrature: a third-nearest station at 75 km gives a floor of 4 km,
    // and with a curvature error of 3 km the result is 5 km.
    result.horizontalError =
        std::sqrt(errors.horizontalKm * errors.horizontalKm + floorKm * floorKm);
    result.depthError = errors.depthKm;
    return result;
}

}  // namespace varnek
