#pragma once

#include <optional>
#include <vector>

#include "seismic/travel_time.h"

namespace varnek_core::seismic::epicenter {

struct Trigger {
    double latitude = 0.0;   // degrees north
    double longitude = 0.0;  // degrees east
    double time_s = 0.0;     // any common time base; only differences matter
};

struct EpicenterEstimate {
    double longitude = 0.0;
    double latitude = 0.0;
    double origin_s = 0.0;  // relative to the earliest trigger, usually negative
    double residual = 0.0;  // root of the summed squared origin-time deviations, s
};

// Grid search for the epicentre at which the origin times implied by the P-wave
// travel times agree best: a coarse pass around the stations' mean position,
// then a fine pass around the best coarse candidate. None below three triggers.
//
// The mean position averages longitudes as plain numbers, so stations on both
// sides of the antimeridian pull the search far away from them.
std::optional<EpicenterEstimate> estimate_epicenter(const travel_time::TravelTimeTable& table,
                                                    const std::vector<Trigger>& triggers,
                                                    double depth_km);

}  // namespace varnek_core::seismic::epicenter
