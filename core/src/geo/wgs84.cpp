/*
 * Solves for the shortest path between two points on an ellipsoid. distance_m refines the
 * longitude difference on an auxiliary sphere until it settles, then turns the arc found there
 * into metres with series corrections. distance_km rounds that result and answers 0 when it is not
 * finite.
 */
#include "geo/wgs84.h"

#include <cmath>
#include <limits>

namespace varnek_core::geo::wgs84 {

namespace {

constexpr double kSemiMajorM = 6378137.0;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kSemiMinorM = kSemiMajorM * (1.0 - kFlattening);
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr int kMaxIterations = 200;
// Radians of longitude, about 6 micrometres along the equator.
constexpr double kConverged = 1e-12;

}  // namespace

double distance_m(double lat1, double lon1, double lat2, double lon2) {
    // Filtered first because a NaN never meets the convergence test and would run through every
    // iteration before coming out as NaN anyway.
    if (!(std::isfinite(lat1) && std::isfinite(lon1) && std::isfinite(lat2) &&
          std::isfinite(lon2))) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double l = (lon2 - lon1) * kRadiansPerDegree;
    // The reduced latitude, which places the point on the auxiliary sphere slightly nearer the
    // equator: 45 degrees becomes about 44.904.
    const double u1 = std::atan((1.0 - kFlattening) * std::tan(lat1 * kRadiansPerDegree));
    const double u2 = std::atan((1.0 - kFlattening) * std::tan(lat2 * kRadiansPerDegree));
    const double sin_u1 = std::sin(u1);
    const double cos_u1 = std::cos(u1);
    const double sin_u2 = std::sin(u2);
    const double cos_u2 = std::cos(u2);

    // The plain longitude difference is the first guess; it would be exact if the flattening were
    // 0.
    double lambda = l;
    double sin_sigma = 0.0;
    double cos_sigma = 1.0;
    double sigma = 0.0;
    double cos_sq_alpha = 1.0;
    double cos_2sigma_m = 0.0;
    // When the cap is reached, the values of the last pass go into the formulas below as they are.
    for (int i = 0; i < kMaxIterations; ++i) {
        const double sin_lambda = std::sin(lambda);
        const double cos_lambda = std::cos(lambda);
        const double a = cos_u2 * sin_lambda;
        const double b = cos_u1 * sin_u2 - sin_u1 * cos_u2 * cos_lambda;
        sin_sigma = std::sqrt(a * a + b * b);
        // Has to come before the division by sin_sigma, which for coincident points would be 0 /
        // 0.
        if (sin_sigma == 0.0) {
            return 0.0;  // the same point
        }
        cos_sigma = sin_u1 * sin_u2 + cos_u1 * cos_u2 * cos_lambda;
        sigma = std::atan2(sin_sigma, cos_sigma);
        const double sin_alpha = cos_u1 * cos_u2 * sin_lambda / sin_sigma;
        cos_sq_alpha = 1.0 - sin_alpha * sin_alpha;
        // Both points on the equator: the middle of the line is the equator too.
        cos_2sigma_m = cos_sq_alpha != 0.0 ? cos_sigma - 2.0 * sin_u1 * sin_u2 / cos_sq_alpha : 0.0;
        const double c =
            kFlattening / 16.0 * cos_sq_alpha * (4.0 + kFlattening * (4.0 - 3.0 * cos_sq_alpha));
        const double previous = lambda;
        // The correction is added to l, not to the previous lambda, so errors do not pile up from
        // pass to pass.
        lambda = l + (1.0 - c) * kFlattening * sin_alpha *
                         (sigma + c * sin_sigma *
                                      (cos_2sigma_m +
                                       c * cos_sigma * (-1.0 + 2.0 * cos_2sigma_m * cos_2sigma_m)));
        if (std::fabs(lambda - previous) < kConverged) {
            break;
        }
    }
    // For two points on the equator this is 0, so big_a is 1 and delta_sigma is 0. Sigma has then
    // settled at l / (1 - kFlattening), and multiplying it by kSemiMinorM gives kSemiMajorM * l,
    // the expected arc of the equator.
    const double u_sq = cos_sq_alpha * (kSemiMajorM * kSemiMajorM - kSemiMinorM * kSemiMinorM) /
                        (kSemiMinorM * kSemiMinorM);
    const double big_a =
        1.0 + u_sq / 16384.0 * (4096.0 + u_sq * (-768.0 + u_sq * (320.0 - 175.0 * u_sq)));
    const double big_b = u_sq / 1024.0 * (256.0 + u_sq * (-128.0 + u_sq * (74.0 - 47.0 * u_sq)));
    const double delta_sigma =
        big_b * sin_sigma *
        (cos_2sigma_m + big_b / 4.0 *
                            (cos_sigma * (-1.0 + 2.0 * cos_2sigma_m * cos_2sigma_m) -
                             big_b / 6.0 * cos_2sigma_m * (-3.0 + 4.0 * sin_sigma * sin_sigma) *
                                 (-3.0 + 4.0 * cos_2sigma_m * cos_2sigma_m)));
    return kSemiMinorM * big_a * (sigma - delta_sigma);
}

long long distance_km(double lat1, double lon1, double lat2, double lon2) {
    const double meters = distance_m(lat1, lon1, lat2, lon2);
    // llround has no defined result for NaN, so this test must precede the rounding.
    if (!std::isfinite(meters)) {
        return 0;
    }
    return std::llround(meters / 1000.0);
}

}  // namespace varnek_core::geo::wgs84
