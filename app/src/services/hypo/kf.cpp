#include "services/hypo/kf.h"

#include <algorithm>
#include <cmath>

namespace varnek::hypo_service_detail {
namespace {

// Longest interval the process noise is added for.
constexpr double kMaxKfIntervalS = 30.0;
// Innovations beyond this many standard deviations (squared) count as outliers.
constexpr double kKfOutlierSigmaSquared = 9.0;

}  // namespace

double Kf::update(double z, double sigma, double t, double downTrust) {
    double r = sigma * sigma;
    if (std::isnan(estimate)) {
        estimate = z;
        variance = r;
        lastT = t;
        return z;
    }
    const double dt = std::clamp(t - lastT, 0.0, kMaxKfIntervalS);
    lastT = t;
    if (z < estimate) {
        r *= downTrust;
    }
    const double innovation = z - estimate;
    variance += processNoise * dt;
    const double expected = kKfOutlierSigmaSquared * (variance + r);
    if (innovation * innovation > expected) {
        // The further out, the less it counts: the step stays near the outlier limit.
        r *= innovation * innovation / expected;
    }
    const double gain = variance / (r + variance);
    estimate += gain * innovation;
    variance = (1.0 - gain) * variance;
    return estimate;
}

}  // namespace varnek::hypo_service_detail
