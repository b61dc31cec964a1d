#pragma once

#include <chrono>
#include <optional>

#include "models/lat_lng.h"

namespace varnek {

using EpochMs = std::chrono::sys_time<std::chrono::milliseconds>;
using EpochUs = std::chrono::sys_time<std::chrono::microseconds>;

// When the P and S waves of one earthquake reach the home point.
struct WaveArrival {
    double distanceKm = 0.0;  // epicentral distance from home
    double pTravelS = 0.0;    // finite, not negative
    double sTravelS = 0.0;
    EpochMs pArrival{};  // origin plus the travel time in whole milliseconds
    EpochMs sArrival{};

    // Negative once the wave has passed.
    std::chrono::microseconds remainingP(EpochUs now) const { return pArrival - now; }
    std::chrono::microseconds remainingS(EpochUs now) const { return sArrival - now; }

    // Flat-earth distance (111.32 km per degree of longitude at the mean
    // latitude, 110.574 per degree of latitude) and the travel-time function of
    // the epicentre. A depth that is not above 0 counts as 0. None for an
    // epicentre off the globe or a travel time that is not a finite, non-negative
    // number.
    static std::optional<WaveArrival> estimate(LatLng home, EpochMs origin, double depthKm,
                                               double latitude, double longitude);
};

}  // namespace varnek
