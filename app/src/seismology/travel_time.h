#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// P and S travel times and wave-front radii for the rest of the app: the JMA2001
// table inside Japan, the native core's table elsewhere, and a two-layer crust
// model when neither answers. Main thread only.
namespace varnek {
class JmaTravelTable;
}

namespace varnek::travel_time {

using TravelTimeFunction = std::function<double(double depthKm, double distanceKm, bool sWave)>;
// Where a computation takes its travel times from: the function for an epicentre.
// travelTimeFor is one; a TravelTableSnapshot gives one that any thread may use.
using TravelTimeSource =
    std::function<TravelTimeFunction(double epicenterLat, double epicenterLon)>;

// Parses and keeps the JMA2001 table; false (and the old table kept) when the text is unusable.
bool loadJma2001TravelTable(const QString& text);
// Puts table (null for none) in place of the kept one and hands back the one it replaces.
std::shared_ptr<const JmaTravelTable> replaceJma2001Table(
    std::shared_ptr<const JmaTravelTable> table);

// The kept table; null when none is loaded.
std::shared_ptr<const JmaTravelTable> jma2001Table();

bool isJapanRegion(double lat, double lon);

// jmaTravelTime inside the Japan polygon, globalTravelTime outside.
TravelTimeFunction travelTimeFor(double epicenterLat, double epicenterLon);

double jmaTravelTime(double depthKm, double distanceKm, bool sWave = false);
double globalTravelTime(double depthKm, double distanceKm, bool sWave = false);

// The two-layer approximation on its own (upper layer 35 km).
double twoLayerTravelTime(double depthKm, double distanceKm, bool sWave);

// Metres reached by the front, from the JMA2001 table for epicentres in Japan;
// nothing elsewhere, without a table, or once the front has left the table.
std::optional<double> jmaWaveRadiusMeters(bool sWave, double epicenterLat, double epicenterLon,
                                          double depthKm, double elapsedSeconds);

}  // namespace varnek::travel_time
