#pragma once

#include <span>
#include <utility>

#include "services/hypo/tracker/station_track.h"

namespace varnek::pick_attention {

// How well a pick agrees with the trigger states of its neighbouring stations, within
// (0, 1); 0.5 without neighbours. Neighbours that triggered at a compatible time raise
// it; neighbours still quiet long after the wave should have reached them lower it.
// neighbours pairs each view with its distance in km; now is the tracker time, onset
// and onsetSigma the pick's onset and its uncertainty in seconds.
double coherenceOf(std::span<const std::pair<StationTrackView, double>> neighbours, double now,
                   double onset, double onsetSigma);

}  // namespace varnek::pick_attention
