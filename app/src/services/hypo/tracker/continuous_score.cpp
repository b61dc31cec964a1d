#include "services/hypo/tracker/continuous_score.h"

#include <algorithm>
#include <cmath>

namespace varnek {

void ContinuousScore::update(double instant, double dtS) {
    const double dt = std::clamp(dtS, 0.05, 30.0);
    const double tau = instant >= value ? riseTauS : fallTauS;
    value += (instant - value) * (1.0 - std::exp(-dt / tau));
    if (!on) {
        if (value >= onLevel || instant >= instantOn) {
            on = true;
            // A score that is on never shows less than the level that turns it on.
            value = std::max(value, onLevel);
        }
    } else if (value < offLevel) {
        on = false;
    }
}

void ContinuousScore::reset() {
    value = 0.0;
    on = false;
}

}  // namespace varnek
