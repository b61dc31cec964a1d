#pragma once

#include <QStringList>

#include "models/station.h"

namespace varnek {

// The request to show one station's waveform in a second process.
struct StationWaveformLaunchRequest {
    Station station;

    // The child's switches after the program path, each one argument:
    // "--waveform", then code, name, kind, latitude and longitude. Coordinates
    // are the shortest text that reads back as the same double, and a whole
    // number keeps ".0".
    QStringList toArgs() const;

    // The request in an argument list: each argument that begins with one of the five
    // switches of toArgs sets that field, a later one replacing an earlier one; every other
    // argument is ignored. A missing text is empty; a missing or unreadable coordinate is 0.
    // The station carries no reading.
    static StationWaveformLaunchRequest parse(const QStringList& arguments);
};

}  // namespace varnek
