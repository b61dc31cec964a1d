#pragma once

#include <limits>

// Helpers of the hypocentre service, apart so that their tests can reach them.
namespace varnek::hypo_service_detail {

// A one-dimensional Kalman filter over a quantity that drifts at processNoise (variance
// per second), with outliers damped rather than followed.
struct Kf {
    explicit Kf(double processNoise) : processNoise(processNoise) {}

    double processNoise = 0.0;
    double estimate = std::numeric_limits<double>::quiet_NaN();  // NaN before the first update
    double variance = 0.0;
    double lastT = std::numeric_limits<double>::quiet_NaN();  // s

    // Folds in measurement z of uncertainty sigma at time t (s) and returns the new
    // estimate. A measurement below the estimate counts with its variance multiplied by
    // downTrust, so that a falling quantity can be followed more slowly than a rising one.
    double update(double z, double sigma, double t, double downTrust = 1.0);
};

}  // namespace varnek::hypo_service_detail
