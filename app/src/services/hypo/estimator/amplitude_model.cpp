#include "services/hypo/estimator/amplitude_model.h"

#include <algorithm>
#include <cmath>

namespace varnek {

namespace {

constexpr double kIntensityPerLog10Pgv = 1.72;
constexpr double kIntensityOffset = 2.68 + 0.4;
constexpr double kNearestKm = 3.0;
// Below this magnitude the law over-predicts; the correction takes it back quadratically.
constexpr double kCorrectionMagnitude = 5.8;
constexpr double kStartMagnitude = 4.0;
constexpr int kNewtonSteps = 6;

// Not-a-number stays so: the comparison is false for it.
double atLeastNearest(double distanceKm) {
    return distanceKm < kNearestKm ? kNearestKm : distanceKm;
}

double nearFieldTerm(double magnitude) {
    return 0.0028 * std::pow(10.0, 0.5 * magnitude);
}

// The law at a distance already raised to 3 km, with its near-field term already worked out
// (the inversion needs that term for its slope as well).
double log10PgvWith(double magnitude, double x, double depthKm, double nearField) {
    const double correction =
        magnitude >= kCorrectionMagnitude
            ? 0.0
            : -0.11 * (kCorrectionMagnitude - magnitude) * (kCorrectionMagnitude - magnitude);
    return 0.58 * magnitude + 0.0038 * depthKm - 1.29 - std::log10(x + nearField) - 0.002 * x +
           correction;
}

// Every inversion starts from the same magnitude, so its first near-field term is one number.
const double kStartNearField = nearFieldTerm(kStartMagnitude);

}  // namespace

AmplitudeModel::AtMagnitude::AtMagnitude(double magnitude)
    : m_magnitude(magnitude), m_nearField(nearFieldTerm(magnitude)) {}

double AmplitudeModel::AtMagnitude::intensity(double distanceKm, double depthKm) const {
    return kIntensityPerLog10Pgv *
               log10PgvWith(m_magnitude, atLeastNearest(distanceKm), depthKm, m_nearField) +
           kIntensityOffset;
}

double AmplitudeModel::log10Pgv(double magnitude, double distanceKm, double depthKm) {
    return log10PgvWith(magnitude, atLeastNearest(distanceKm), depthKm, nearFieldTerm(magnitude));
}

double AmplitudeModel::intensity(double magnitude, double distanceKm, double depthKm) {
    return AtMagnitude(magnitude).intensity(distanceKm, depthKm);
}

double AmplitudeModel::magnitudeFrom(double intensity, double distanceKm, double depthKm) {
    const double target = (intensity - kIntensityOffset) / kIntensityPerLog10Pgv;
    const double x = atLeastNearest(distanceKm);
    double magnitude = kStartMagnitude;
    for (int step = 0; step < kNewtonSteps; ++step) {
        const double before = magnitude;
        const double e = step == 0 ? kStartNearField : nearFieldTerm(magnitude);
        const double correctionSlope =
            magnitude < kCorrectionMagnitude ? 0.22 * (kCorrectionMagnitude - magnitude) : 0.0;
        const double slope = 0.58 + correctionSlope - 0.5 * e / (x + e);
        magnitude -= (log10PgvWith(magnitude, x, depthKm, e) - target) / slope;
        if (!std::isfinite(magnitude)) {
            return kStartMagnitude;
        }
        magnitude = std::clamp(magnitude, -0.5, 10.3);
        if (magnitude == before) {
            break;
        }
    }
    return std::clamp(magnitude, 0.5, 9.3);
}

}  // namespace varnek
