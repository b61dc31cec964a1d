#pragma once

namespace varnek {

// An event's detection score: the instantaneous detection values smoothed over time,
// rising fast and falling slowly, with on/off hysteresis so that the event does not
// flicker around one level.
struct ContinuousScore {
    static constexpr double onLevel = 0.45;
    static constexpr double offLevel = 0.22;
    static constexpr double riseTauS = 2.5;
    static constexpr double fallTauS = 12.0;
    // An instant this high switches the score on by itself.
    static constexpr double instantOn = 0.9;

    double value = 0.0;
    bool on = false;

    // Folds in one instantaneous value, dtS seconds after the previous one.
    void update(double instant, double dtS);
    void reset();
};

}  // namespace varnek
