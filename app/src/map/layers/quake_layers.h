#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

#include "map/kit/lat_lng_bounds.h"

namespace varnek {

struct EarthquakeEvent;

// Where an earthquake's wave fronts stand at an instant and which box shows
// one or more events. Pure functions of their arguments, the travel-time
// table and the native core; nowMs comes from the caller's Clock.
namespace quake_layers {

// The P (sWave false) or S front radius in metres at nowMs: the JMA table
// inside Japan, else the native core, else fixed crustal speeds; at least 1 m,
// also when the origin time does not parse.
double waveRadiusMeters(const EarthquakeEvent& event, qint64 nowMs, bool sWave);

// The box of the events' P fronts and felt areas with an 8 % margin, clamped to
// +-85 deg latitude and cut at +-180 deg longitude; none without a usable event.
std::optional<LatLngBounds> quakeViewBounds(const QList<EarthquakeEvent>& events, qint64 nowMs);

// The box of the P fronts of events with a real hypocentre with a 10 % margin,
// unclamped, so it may run past +-180; none without such an event.
std::optional<LatLngBounds> pWaveBounds(const QList<EarthquakeEvent>& events, qint64 nowMs);

// The distance in km (0..3000) up to which the estimated JMA class is at least
// "1"; 0 for a magnitude that is not positive or a depth that is not finite.
double intensityRadiusKm(double depthKm, double latitude, double longitude, double magnitude);

}  // namespace quake_layers
}  // namespace varnek
