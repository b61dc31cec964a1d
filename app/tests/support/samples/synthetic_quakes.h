#pragma once

#include <cstdint>
#include <vector>

#include "models/lat_lng.h"
#include "seismology/travel_time.h"
#include "services/hypo/estimator/hypo_input.h"

namespace varnek::testing {

// Where the stations of a synthetic quake stand around the centre.
enum class StationLayout {
    grid15Km,       // the nodes of a 15 km grid nearest to the centre
    scatter,        // uniformly at random in a disc about as dense as the grid
    oneSidedCoast,  // at random in a band 30..160 km west of the centre, 140 km long
};

// n stations of a layout, the same for the same seed.
std::vector<LatLng> stationLayout(StationLayout layout, LatLng centre, int n, std::uint32_t seed);

struct SyntheticSource {
    double lat = 0.0;
    double lon = 0.0;
    double depthKm = 10.0;
    double magnitude = 5.0;
};

struct SyntheticOptions {
    // Gaussian noise on each onset, s (also the onset sigma the triggers report, at least 0.2).
    double onsetNoiseS = 0.0;
    // Share of triggers whose onsets come 10 to 30 s late.
    double lateShare = 0.0;
    // Gaussian noise on the intensities, which the amplitude model predicts.
    double intensityNoise = 0.3;
    // The travel times the onsets are made with; by default the app's own at the source.
    travel_time::TravelTimeSource arrivals = &travel_time::travelTimeFor;
    // The input's nowRel comes this long after the last S arrival.
    double nowAfterLastS = 12.0;
    std::uint32_t seed = 7;
};

struct SyntheticQuake {
    HypoInput input;         // triggers by onset
    std::vector<bool> late;  // per trigger of the input: its onset was made late
    double originRel = 0.0;  // the origin time on the input's relative scale
};

// The onsets and intensities the stations would report for the source, on the relative
// scale of the earliest onset.
SyntheticQuake syntheticQuake(const SyntheticSource& source, const std::vector<LatLng>& stations,
                              const SyntheticOptions& options = {});

}  // namespace varnek::testing
