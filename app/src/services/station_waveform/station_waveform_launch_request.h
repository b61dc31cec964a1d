#pragma once

#include "models/station.h"

namespace varnek {

// The request to show one station's live waveform in a second process.
struct StationWaveformLaunchRequest {
    Station station{};
};

}  // namespace varnek
