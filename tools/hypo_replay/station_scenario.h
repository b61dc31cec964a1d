#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

#include "models/station.h"
#include "seismology/travel_time.h"

namespace varnek::hypo_replay {

// One committed list of stations, as the home screen hands it to the service each second.
struct StationFrame {
    qint64 wallMs = 0;
    QList<Station> stations;
};

// A group of stations around a centre: at random in a disc, or on a 15 km grid.
struct StationNetwork {
    double lat = 0.0;
    double lon = 0.0;
    int count = 50;
    double radiusKm = 0.0;  // 0: as dense as a 15 km grid
    bool grid = false;
};

struct ScenarioQuake {
    double lat = 0.0;
    double lon = 0.0;
    double depthKm = 10.0;
    double magnitude = 5.0;
    double originS = 30.0;  // after the start of the scenario
};

// Stations that jump together at one instant though no wave travels: a common-mode fault.
struct ScenarioGlitch {
    double atS = 30.0;
    int count = 30;  // the first stations of the networks
    double jump = 3.0;
    double lastsS = 12.0;
};

// A synthetic sequence: quiet seconds, then quakes whose onsets travel out at JMA2001 speeds
// and whose intensities follow the estimator's amplitude model, with noise, outlier stations
// and glitches as asked.
struct StationScenario {
    std::vector<StationNetwork> networks;
    std::vector<ScenarioQuake> quakes;
    std::optional<ScenarioGlitch> glitch;
    qint64 startMs = 1'765'800'000'000;
    double durationS = 150.0;
    double intensityNoise = 0.08;  // per reading
    double siteNoise = 0.25;       // per station, on the model's intensity
    double onsetNoiseS = 0.3;
    // Share of stations whose shaking comes 10 to 30 s late (outliers to the solution).
    double outlierShare = 0.0;
    std::uint32_t seed = 7;

    // Reads the scenario's JSON text; throws std::runtime_error naming what is wrong.
    static StationScenario fromJson(const QByteArray& text);

    // The frames, one a second; the arrivals come from travelTimes.
    std::vector<StationFrame> frames(
        const travel_time::TravelTimeSource& travelTimes = &travel_time::travelTimeFor) const;
    // The wall-clock instant of a quake's origin.
    qint64 originMs(const ScenarioQuake& quake) const;
};

// Frames of a recorded file: JSON lines of {"wallMs": ..., "stations": [{"id", "lat", "lon",
// "kind", "shindo", "timeMs"}]}; throws std::runtime_error with the line number of a bad one.
std::vector<StationFrame> recordedFrames(const QByteArray& text);

}  // namespace varnek::hypo_replay
