#pragma once

namespace varnek {

// A solution graded part by part, each part nominally 0..1 (1 best).
struct LocationScoreParts {
    double fitPart = 0.0;           // residuals against their uncertainties
    double errorPart = 0.0;         // horizontal error
    double gapPart = 0.0;           // azimuthal coverage
    double networkPart = 0.0;       // effective number of stations
    double significancePart = 0.0;  // how clearly the solution stands out
    double quietPart = 0.0;         // stations that should have triggered and did not
    double stabilityPart = 0.0;     // agreement with the recent solutions

    // The weighted geometric mean of the parts as 0..100: one very poor part pulls it
    // down hard. Each part counts within 0.02..1, so the total is never below 2.
    double total() const;
};

namespace hypo_scoring {

// An instantaneous detection value in 0..1 from a solution's significance and its
// effective station count; 0 when the significance is not positive.
double detectionInstant(double neff, double significance);

// The parts of the location score. chi is the weighted mean squared normalised residual,
// quietPenalty 0..60, stability 0..1; negative counts and sizes are taken as 0.
LocationScoreParts locationScoreParts(double neff, double gapDeg, double horizErrKm, double chi,
                                      double quietPenalty, double significance, double stability);

}  // namespace hypo_scoring
}  // namespace varnek
