// Horizontal and depth errors from the curvature of the cost around the hypocentre.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "services/hypo/estimator/estimator_parts.h"

namespace varnek {

namespace {

constexpr double kHorizontalStepKm = 6.0;
constexpr double kDepthStepKm = 8.0;
// Shallower hypocentres are differentiated around this depth, so no probe leaves the crust.
constexpr double kMinCentreDepthKm = 10.0;
constexpr double kNoCurvatureHorizontalKm = 999.0;
constexpr double kNoCurvatureDepthKm = 400.0;

}  // namespace

// Builds the matrix of second derivatives of the cost from 19 evaluations on a small grid and
// inverts it to get variances. The probes overwrite the work arrays and the last evaluation's
// outputs, so the caller must have read those first.
HypoEstimator::Errors HypoEstimator::uncertainty(const PickSet& picks, const QuietSet& quiet,
                                                 const Candidate& at, double nowRel) {
    // With the centre at 10 km or deeper, the upward probe of 8 km stays at 2 km or below, which
    // is kMinDepthKm.
    const double z0 = std::max(at.depthKm, kMinCentreDepthKm);
    // The floor of 0.2 on the cosine keeps the longitude step finite near the poles.
    const double dEast =
        kHorizontalStepKm / (std::max(std::cos(at.lat * std::numbers::pi / 180.0), 0.2) * 111.3);
    const double dNorth = kHorizontalStepKm / 111.2;
    // The cost at (north, east, depth) steps from the centre.
    const auto f = [&](int north, int east, int depth) {
        return eval(picks, quiet, nowRel, at.lat + north * dNorth, at.lon + east * dEast,
                    z0 + depth * kDepthStepKm);
    };
    const double f0 = f(0, 0, 0);
    const double fE = f(0, 1, 0);
    const double fW = f(0, -1, 0);
    const double fN = f(1, 0, 0);
    const double fS = f(-1, 0, 0);
    const double fDown = f(0, 0, 1);
    const double fUp = f(0, 0, -1);
    const double fNE = f(1, 1, 0);
    const double fSE = f(-1, 1, 0);
    const double fNW = f(1, -1, 0);
    const double fSW = f(-1, -1, 0);
    const double fEDown = f(0, 1, 1);
    const double fEUp = f(0, 1, -1);
    const double fWDown = f(0, -1, 1);
    const double fWUp = f(0, -1, -1);
    const double fNDown = f(1, 0, 1);
    const double fNUp = f(1, 0, -1);
    const double fSDown = f(-1, 0, 1);
    const double fSUp = f(-1, 0, -1);

    // Second derivatives in cost per km².
    const double hEE = (fE - 2.0 * f0 + fW) / 36.0;
    // The divisors are worked out from the step constants and must change with them: 36 is 6², 64
    // is 8².
    const double hNN = (fN - 2.0 * f0 + fS) / 36.0;
    const double hZZ = (fDown - 2.0 * f0 + fUp) / 64.0;
    // A mixed derivative divides by four times the product of its two steps: 4 * 6 * 6 = 144 here,
    // 4 * 6 * 8 = 192 for the pairs with depth.
    const double hEN = (fNE - fSE - fNW + fSW) / 144.0;
    const double hEZ = (fEDown - fEUp - fWDown + fWUp) / 192.0;
    const double hNZ = (fNDown - fNUp - fSDown + fSUp) / 192.0;

    const double d2 = hEE * hNN - hEN * hEN;
    // Positive hEE, d2 and d3 together mean that the cost curves upwards in every direction.
    // Otherwise the inverse could hold negative variances.
    if (hEE > 0.0 && d2 > 0.0) {
        const double d3 = hEE * (hNN * hZZ - hNZ * hNZ) - hEN * (hEN * hZZ - hNZ * hEZ) +
                          hEZ * (hEN * hNZ - hNN * hEZ);
        // Also keeps the divisions below away from a determinant near zero.
        if (d3 > hypo_model::kNegligible) {
            // The cost is twice a negative log-likelihood: the covariance is twice the inverse.
            const double cEE = (hNN * hZZ - hNZ * hNZ) / d3;
            const double cNN = (hEE * hZZ - hEZ * hEZ) / d3;
            const double cZZ = d2 / d3;
            // The horizontal error is the root of the east and north variances summed; the depth
            // error is two standard deviations. With hEE = hNN = 0.5, hZZ = 0.02 and no mixed
            // terms, cEE = cNN = 2 and cZZ = 50, giving about 2.8 km and 20 km.
            return {
                std::clamp(std::sqrt(std::max(2.0 * (cEE + cNN), 0.0)), 0.5,
                           kNoCurvatureHorizontalKm),
                std::clamp(2.0 * std::sqrt(std::max(2.0 * cZZ, 0.0)), 0.0, kNoCurvatureDepthKm)};
        }
    }
    // Depth is not constrained but the horizontal part is: only the 2 by 2 block is inverted,
    // whose inverse has the diagonal sum (hEE + hNN) / d2, and depth gets its largest error.
    if (hEE > 0.0 && d2 > hypo_model::kNegligible) {
        return {std::clamp(std::sqrt(std::max(2.0 * (hEE + hNN) / d2, 0.0)), 0.5,
                           kNoCurvatureHorizontalKm),
                kNoCurvatureDepthKm};
    }
    // No usable minimum even horizontally, so both errors take their upper limits.
    return {kNoCurvatureHorizontalKm, kNoCurvatureDepthKm};
}

}  // namespace varnek
