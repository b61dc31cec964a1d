// The cost of a trial hypocentre: arrival times, intensities and quiet stations.

#include <algorithm>
#include <cmath>
#include <limits>

#include "services/hypo/estimator/amplitude_model.h"
#include "services/hypo/estimator/estimator_parts.h"
#include "services/hypo/flat_earth.h"

namespace varnek {

namespace {

using hypo_model::hypocentralKm;
using hypo_model::kOutlierDensity;
using hypo_model::kOutlierWeight;

// Priors of the arrival model: velocity scale 0.015 ± 0.012, pick lag 0.5 ± 1.5 s.
constexpr double kScalePrior = 0.015;
constexpr double kScaleSpread = 0.012;
constexpr double kLagPrior = 0.5;
constexpr double kLagSpread = 1.5;
constexpr int kReweightings = 4;
// Log-normal depth prior around 25 km.
constexpr double kDepthPriorShiftKm = 8.0;
constexpr double kDepthPriorSpread = 0.8;
const double kLogDepthPriorCentre = std::log(33.0);
// Intensities that fall short of the prediction count this much before the S wave passed.
constexpr double kIntensitySigma = 0.85;
constexpr double kAmplitudeCostWeight = 0.35;
constexpr double kMinAmpContribution = 0.02;
// Quiet stations further than this speed times the time since the origin cannot have felt it.
constexpr double kQuietReachKmPerS = 8.5;
constexpr double kMaxQuietPenalty = 60.0;

double sPriorAt(double distanceKm) {
    const double ratio = distanceKm / 120.0;
    return std::clamp(0.1 + 0.65 * ratio * ratio, 0.1, 0.75);
}

// Weighted normal equations of (origin time, velocity scale, pick lag), symmetric.
struct Normal3 {
    double a[3][3] = {};
    double b[3] = {};
    double totalWeight = 0.0;

    // Adds one observation of the model residual = origin + scale * travel + pickLag * lag, where
    // the residual is the onset minus the unscaled travel time.
    void add(double weight, double travel, double lag, double residual) {
        const double row[3] = {1.0, travel, lag};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                a[i][j] += weight * row[i] * row[j];
            }
            b[i] += weight * row[i] * residual;
        }
        // The priors are added straight to the matrix and don't count here, so solve() can tell
        // that no pick contributed.
        totalWeight += weight;
    }

    static double det(const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }

    // Cramer's rule; false when the weight or the determinant is negligible.
    bool solve(double x[3]) const {
        const double d = det(a);
        // On failure x is left unwritten, so the caller must not read it.
        if (totalWeight <= hypo_model::kNegligible || std::abs(d) <= hypo_model::kNegligible) {
            return false;
        }
        for (int k = 0; k < 3; ++k) {
            double m[3][3];
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    // Column k of the matrix is replaced by the right-hand side.
                    m[i][j] = j == k ? b[i] : a[i][j];
                }
            }
            x[k] = det(m) / d;
        }
        return true;
    }
};

}  // namespace

// The buffers only grow. After a larger set they are longer than the current one, and entries past
// its count are stale, so readers must stop at the count.
void HypoEstimator::ensure(int n) {
    if (m_capacity >= n) {
        return;
    }
    m_capacity = n;
    for (std::vector<double>* array :
         {&m_distance, &m_tP, &m_tS, &m_sigmaP, &m_sigmaS, &m_respP, &m_respS, &m_outlierProb,
          &m_residual, &m_pickMagnitude, &m_sRamp, &m_sPrior, &m_medianValues, &m_medianWeights}) {
        array->assign(static_cast<std::size_t>(n), 0.0);
    }
}

// Sorts both arrays in place, so callers must pass scratch copies. The result is the first value
// at which the running weight reaches half the total: values 1, 2, 10 with weights 1, 1, 3 give
// 10, as 1 and 2 fall short of 2.5. An empty input gives not-a-number.
double HypoEstimator::weightedMedian(double* values, double* weights, int n) {
    if (n <= 0) {
        return std::nan("");
    }
    for (int i = 1; i < n; ++i) {
        const double value = values[i];
        const double weight = weights[i];
        int j = i - 1;
        // The weights move with their values, otherwise the running sum below would belong to
        // other picks.
        while (j >= 0 && values[j] > value) {
            values[j + 1] = values[j];
            weights[j + 1] = weights[j];
            --j;
        }
        values[j + 1] = value;
        weights[j + 1] = weight;
    }
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        total += weights[i];
    }
    double running = 0.0;
    for (int i = 0; i < n; ++i) {
        running += weights[i];
        if (running >= total / 2.0) {
            return values[i];
        }
    }
    // Reached when no comparison above holds, as with a not-a-number weight.
    return values[n / 2];
}

// Besides returning the cost, this leaves the fit in members: origin time, velocity scale, pick
// lag, magnitude, and per-pick residuals, sigmas and responsibilities in the order of the set. The
// next call overwrites them, so they must be read at once.
double HypoEstimator::eval(const PickSet& picks, const QuietSet& quiet, double nowRel, double lat,
                           double lon, double depthKm, bool useAmp, bool useQuiet) {
    ++m_evalCount;
    const int n = picks.count;
    ensure(n);
    const travel_time::TravelTimeFunction travel = m_travelTimes(lat, lon);
    const travel_time::TravelTimeFunction::AtDepth arrivals = travel.atDepth(depthKm);
    for (int j = 0; j < n; ++j) {
        const double distance = flat_earth::distanceKm(lat, lon, picks.lat[j], picks.lon[j]);
        const auto [tP, tS] = arrivals(distance);
        const double s = picks.sigma[j];
        m_distance[j] = distance;
        m_tP[j] = tP;
        m_tS[j] = tS;
        // The onset sigma is combined in quadrature with a model error of 2.5 % of the P time, or
        // 4 % of the S time plus 0.3 s. At tP = 40 s and an onset sigma of 0.35 s this gives about
        // 1.06 s.
        m_sigmaP[j] = std::sqrt(s * s + (0.025 * tP) * (0.025 * tP));
        m_sigmaS[j] = std::sqrt(s * s + (0.04 * tS) * (0.04 * tS) + 0.3 * 0.3);
        m_sPrior[j] = sPriorAt(distance);
    }

    // Origin time, velocity scale and pick lag by re-weighted least squares.
    double scale = kScalePrior;
    double pickLag = kLagPrior;
    for (int j = 0; j < n; ++j) {
        // Each pick's origin time if it were a P arrival under the prior scale and lag. The
        // weighted median gives a start that a few S picks or outliers can hardly shift.
        m_medianValues[j] =
            picks.onset[j] - (1.0 + kScalePrior) * m_tP[j] - kLagPrior * picks.lag[j];
        m_medianWeights[j] = picks.weight[j];
    }
    double origin = weightedMedian(m_medianValues.data(), m_medianWeights.data(), n);
    // Prior share times density of pick j as P and as S. The origin and the lag are captured by
    // reference, so each call sees the latest estimates; the scale comes in as the factor o.
    const auto mixture = [&](int j, double o, double& aP, double& aS) {
        const double lagged = origin + pickLag * picks.lag[j];
        aP = (1.0 - m_sPrior[j] - kOutlierWeight) *
             hypo_model::normalDensity(picks.onset[j] - lagged - o * m_tP[j], m_sigmaP[j]);
        aS = m_sPrior[j] *
             hypo_model::normalDensity(picks.onset[j] - lagged - o * m_tS[j], m_sigmaS[j]);
    };
    for (int iteration = 0; iteration < kReweightings; ++iteration) {
        const double o = 1.0 + scale;
        Normal3 normal;
        for (int j = 0; j < n; ++j) {
            double aP = 0.0;
            double aS = 0.0;
            mixture(j, o, aP, aS);
            // The constant outlier density keeps u above zero even when both phase densities
            // underflow, so the divisions and the logarithm stay defined.
            const double u = aP + aS + kOutlierDensity;
            // Attention weight times the probability of the phase, over its variance: a pick
            // between P and S enters both equations in part, and a likely outlier hardly enters
            // either.
            const double wP = picks.weight[j] * aP / u / (m_sigmaP[j] * m_sigmaP[j]);
            const double wS = picks.weight[j] * aS / u / (m_sigmaS[j] * m_sigmaS[j]);
            if (wP > hypo_model::kNegligible) {
                normal.add(wP, m_tP[j], picks.lag[j], picks.onset[j] - m_tP[j]);
            }
            if (wS > hypo_model::kNegligible) {
                normal.add(wS, m_tS[j], picks.lag[j], picks.onset[j] - m_tS[j]);
            }
        }
        // The priors act as extra observations of scale and lag. They keep the system solvable
        // when the picks can't separate these from the origin time, for instance when the lag
        // factors are equal.
        normal.a[1][1] += 1.0 / (kScaleSpread * kScaleSpread);
        normal.b[1] += kScalePrior / (kScaleSpread * kScaleSpread);
        normal.a[2][2] += 1.0 / (kLagSpread * kLagSpread);
        normal.b[2] += kLagPrior / (kLagSpread * kLagSpread);
        double x[3];
        if (!normal.solve(x)) {
            // The estimates of the previous round, or the starting values, stand.
            continue;
        }
        origin = x[0];
        // The travel time factor stays between 0.92 and 1.12, however badly a trial point fits.
        scale = std::clamp(x[1], -0.08, 0.12);
        pickLag = std::clamp(x[2], -1.0, 6.0);
    }

    const double o = 1.0 + scale;
    double timeTerm = 0.0;
    for (int j = 0; j < n; ++j) {
        double aP = 0.0;
        double aS = 0.0;
        // Responsibilities are worked out again with the final parameters, so the stored ones
        // agree with the stored origin, scale and lag.
        mixture(j, o, aP, aS);
        const double u = aP + aS + kOutlierDensity;
        m_respP[j] = aP / u;
        m_respS[j] = aS / u;
        m_outlierProb[j] = kOutlierDensity / u;
        const double lagged = origin + pickLag * picks.lag[j];
        m_residual[j] = m_respS[j] > m_respP[j] ? picks.onset[j] - lagged - o * m_tS[j]
                                                : picks.onset[j] - lagged - o * m_tP[j];
        // The outlier density is a floor under u, so a pick that fits nothing costs at most 2 *
        // ln(3000), about 16, times its weight.
        timeTerm += picks.weight[j] * (-2.0 * std::log(u));
    }
    m_originTime = origin;
    m_velocityScale = scale;
    m_pickLag = pickLag;
    const double scaleZ = (scale - kScalePrior) / kScaleSpread;
    const double lagZ = (pickLag - kLagPrior) / kLagSpread;
    m_timeCost = timeTerm + scaleZ * scaleZ + lagZ * lagZ;
    // The shift keeps the logarithm finite at the surface. The squared term is 0 at 25 km, about
    // 3.1 at 0 km and about 6.6 at 250 km.
    const double depthZ =
        (std::log(kDepthPriorShiftKm + depthKm) - kLogDepthPriorCentre) / kDepthPriorSpread;
    double cost = m_timeCost + depthZ * depthZ;

    // Cleared first, so that no magnitude from an earlier trial point survives when the amplitudes
    // are skipped or unusable.
    m_magnitude = std::nan("");
    m_quietPenalty = 0.0;
    if (useAmp && picks.hasAmp) {
        cost += kAmplitudeCostWeight * amplitudeMisfit(picks, nowRel, depthKm);
    }
    // Must follow the amplitude term, which sets the magnitude; without one there is no predicted
    // shaking to hold against a quiet station.
    if (useQuiet && quiet.count > 0 && std::isfinite(m_magnitude)) {
        m_quietPenalty = quietPenalty(quiet, arrivals, nowRel, lat, lon, depthKm);
        cost += m_quietPenalty;
    }
    return cost;
}

// Works on the distances, S times, origin and scale that eval() has just stored. It also sets the
// magnitude; with no usable intensity it returns 0 and leaves that as not-a-number.
double HypoEstimator::amplitudeMisfit(const PickSet& picks, double nowRel, double depthKm) {
    const int n = picks.count;
    const double o = 1.0 + m_velocityScale;
    double sumF = 0.0;
    double sumFM = 0.0;
    double sumCRamp = 0.0;
    for (int j = 0; j < n; ++j) {
        // Rises from 0 at 1 s after the predicted S arrival to 1 at 6 s after; 3.5 s after gives
        // 0.5.
        const double ramp =
            std::clamp((nowRel - (m_originTime + o * m_tS[j]) - 1.0) / 5.0, 0.0, 1.0);
        m_sRamp[j] = ramp;
        m_pickMagnitude[j] = std::nan("");
        const double c = picks.weight[j] * picks.ampWeight[j];
        // The negated comparison also rejects a not-a-number contribution.
        if (!std::isfinite(picks.intensity[j]) || !(c >= kMinAmpContribution)) {
            continue;
        }
        const double magnitude = AmplitudeModel::magnitudeFrom(
            picks.intensity[j], hypocentralKm(m_distance[j], depthKm), depthKm);
        m_pickMagnitude[j] = magnitude;
        // A reading from before the S wave keeps a tenth of its weight, so there is an estimate
        // from the first seconds on.
        const double f = (0.9 * ramp + 0.1) * c;
        sumF += f;
        sumFM += f * magnitude;
        sumCRamp += c * ramp;
    }
    if (!(sumF > 0.0)) {
        return 0.0;
    }
    // The picks' D weights are their F weights: weight x amplitude weight x (0.9 ramp + 0.1).
    const auto rampedWeight = [&](int j) {
        return picks.weight[j] * picks.ampWeight[j] * (0.9 * m_sRamp[j] + 0.1);
    };
    double mean = sumFM / sumF;
    // Before the S waves have passed, the stronger readings lead: the early ones
    // understate the event.
    double upperSum = 0.0;
    double upperWeight = 0.0;
    for (int j = 0; j < n; ++j) {
        // Picks without a magnitude hold not-a-number, fail this comparison and drop out.
        if (m_pickMagnitude[j] >= mean - 0.3) {
            upperSum += rampedWeight(j) * m_pickMagnitude[j];
            upperWeight += rampedWeight(j);
        }
    }
    const double upper = upperWeight > 0.0 ? upperSum / upperWeight : mean;
    // Near 1 while no S wave has passed and near 0 once they all have. It falls quickly: with each
    // ramp at 0.5 it is 1 - 0.5 / 0.55, about 0.09.
    const double early = std::clamp(1.0 - sumCRamp / (sumF + 1e-9), 0.0, 1.0);
    mean += (upper - mean) * early;

    double clampedSum = 0.0;
    double clampedWeight = 0.0;
    for (int j = 0; j < n; ++j) {
        if (std::isnan(m_pickMagnitude[j])) {
            continue;
        }
        // One odd station can pull only so far: with a mean of 5.0, a reading of 7.0 counts as
        // 5.8.
        clampedSum += rampedWeight(j) * std::clamp(m_pickMagnitude[j], mean - 0.8, mean + 0.8);
        clampedWeight += rampedWeight(j);
    }
    double magnitude = clampedWeight > 0.0 ? clampedSum / clampedWeight : mean;
    // While most readings are early, the clamped average may not undo the lift towards the
    // stronger ones.
    if (early > 0.5 && magnitude < mean) {
        magnitude = mean;
    }
    m_magnitude = magnitude;

    const AmplitudeModel::AtMagnitude model(magnitude);
    double misfit = 0.0;
    for (int j = 0; j < n; ++j) {
        if (std::isnan(m_pickMagnitude[j])) {
            continue;
        }
        const double predicted = model.intensity(hypocentralKm(m_distance[j], depthKm), depthKm);
        const double z = (picks.intensity[j] - predicted) / kIntensitySigma;
        // An intensity still below the prediction counts little before the S wave has passed.
        const double factor = z >= 0.0 ? 1.0 : 0.15 + 0.85 * m_sRamp[j];
        // The square is capped at 9, so a misfit beyond three sigmas, 2.55 intensity units, adds
        // nothing more and can't dominate the choice of place.
        misfit += picks.weight[j] * picks.ampWeight[j] * factor * std::min(z * z, 9.0);
    }
    return misfit;
}

// Needs a finite magnitude and the origin time of the current trial point. The travel times passed
// in must belong to the same point and depth.
double HypoEstimator::quietPenalty(const QuietSet& quiet,
                                   const travel_time::TravelTimeFunction::AtDepth& arrivals,
                                   double nowRel, double lat, double lon, double depthKm) const {
    double penalty = 0.0;
    const double sinceOrigin = nowRel - m_originTime;
    const AmplitudeModel::AtMagnitude model(m_magnitude);
    // Every station adds a share of at least 0, so the cap, once reached, is the answer.
    for (int k = 0; k < quiet.count && penalty < kMaxQuietPenalty; ++k) {
        const double distance = flat_earth::distanceKm(lat, lon, quiet.lat[k], quiet.lon[k]);
        // At 10 s after the origin only stations within 85 km count; before the origin none does.
        if (distance > kQuietReachKmPerS * sinceOrigin) {
            continue;
        }
        const double excess =
            model.intensity(hypocentralKm(distance, depthKm), depthKm) - quiet.level[k];
        // A prediction more than 0.6 below the station's level says nothing against the trial
        // point.
        if (excess < -0.6) {
            continue;
        }
        // A strong excess is noticed at the P arrival, a marginal one at the S arrival.
        const double share = std::clamp((0.6 - excess) / 1.8, 0.0, 1.0);
        const auto [tP, tS] = arrivals(distance);
        // An excess of 0.6 or more gives the P time and one of 0 a third of the way to S. At -0.6,
        // the lowest that gets here, it is two thirds.
        const double noticed = tP + (tS - tP) * share;
        // Both factors run smoothly from 0 to 1, so the cost has no jump as time passes. With an
        // excess of 0 at 2.5 s after the noticed time, the station adds 4 * 0.5 * 0.5 = 1 times
        // its weight, out of at most 4.
        penalty += 4.0 * quiet.weight[k] * hypo_model::logistic(excess / 0.6) *
                   hypo_model::logistic((sinceOrigin - noticed - 2.5) / 1.5);
    }
    // The last station added may have overshot the cap.
    return std::min(penalty, kMaxQuietPenalty);
}

}  // namespace varnek
