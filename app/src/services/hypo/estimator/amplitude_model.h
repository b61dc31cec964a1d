#pragma once

namespace varnek {

// Attenuation of the peak ground velocity with distance (the Si-Midorikawa form without
// its source-type term, with a correction below magnitude 5.8), and the JMA instrumental
// intensity it implies. Distances are hypocentral, in km; depths in km.
class AmplitudeModel {
public:
    AmplitudeModel() = delete;

    // log10 of the peak ground velocity in cm/s. Distances below 3 km count as 3 km.
    static double log10Pgv(double magnitude, double distanceKm, double depthKm);

    // The instrumental intensity the model expects: 1.72 log10 PGV + 2.68 + 0.4.
    static double intensity(double magnitude, double distanceKm, double depthKm);

    // The intensities one magnitude makes at many distances, its near-field term worked out
    // once: the same values as intensity().
    class AtMagnitude {
    public:
        explicit AtMagnitude(double magnitude);
        double intensity(double distanceKm, double depthKm) const;

    private:
        double m_magnitude;
        double m_nearField;
    };

    // The magnitude whose predicted intensity at that distance and depth is the observed
    // one: six Newton steps from 4, within 0.5..9.3. 4 when a step leaves the finite
    // numbers (an intensity that is not a number, for example). A step that changes nothing
    // ends the walk early: the steps after it would change nothing either.
    static double magnitudeFrom(double intensity, double distanceKm, double depthKm);
};

}  // namespace varnek
