#pragma once

#include <QList>

#include <optional>

namespace varnek {

// How one trigger is explained by the chosen hypocentre.
struct PickFit {
    // Residual over the sigma of the phase that explains it.
    double normResidual = 0.0;
    // 0 P arrival, 1 S arrival, 2 outlier (outlier probability 0.5 or more).
    int phase = 0;
    double outlierProb = 0.0;
};

// One hypocentre solution with everything the hypocentre service needs to judge it.
// Times are on the relative scale of the input; distances and depths in km.
struct HypoResult {
    double lat = 0.0;
    double lon = 0.0;
    double depthKm = 0.0;
    double originTime = 0.0;
    // Cost on all triggers, amplitude and quiet terms included.
    double cost = 0.0;
    // Inlier-weighted RMS arrival residual, s; +infinity without inlier weight.
    double rmsResidual = 0.0;
    int pickCount = 0;
    // Quiet stations took part.
    bool usedQuiet = false;
    std::optional<double> magnitude{};
    // RMS observed minus predicted intensity over picks of amplitude weight >= 0.3;
    // 0 without magnitude or such picks.
    double intensityRms = 0.0;
    int inlierCount = 0;
    int outlierCount = 0;
    // Inlier-weighted mean |residual|, s; +infinity without inlier weight.
    double meanAbsResidual = 0.0;
    // Inlier-weighted mean squared normalised residual; 99 without inlier weight.
    double meanSqZ = 0.0;
    // Largest azimuthal gap of the trigger stations around the epicentre, degrees.
    double gapDeg = 0.0;
    bool poorCoverage = false;  // gapDeg >= 200
    double depthError = 0.0;    // 0..400
    // Never below sqrt(0.5² + 2.5²): the curvature error widened by a floor that
    // grows with the distance of the third-nearest station.
    double horizontalError = 0.0;
    // Weighted log-likelihood of the picks against pure noise, without the four
    // strongest, minus 10: four picks or fewer give -10.
    double significance = 0.0;
    double effectivePicks = 0.0;
    double quietPenalty = 0.0;  // 0..60, part of cost
    // Inliers explained as S arrivals.
    int sPhaseCount = 0;
    // Cost of the best common-instant explanation minus the hypocentre's time cost;
    // negative when one instant explains the onsets better than a travelling wave.
    double commonModeMargin = 0.0;
    // Triggers consistent with that instant, and the diagonal of their bounding box (0 for fewer
    // than 2).
    int commonModeCount = 0;
    double commonModeSpanKm = 0.0;
    QList<PickFit> fits{};  // one per trigger, in trigger order
};

}  // namespace varnek
