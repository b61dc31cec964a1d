#pragma once

#include <QString>

#include <optional>

namespace varnek {

class EpicenterRegions;
struct EarthquakeEvent;

// The event's place in the given language (the interface language when none): the name of
// the epicentre region of regions that the aggregation stored in it, else its own place text.
QString placeName(const EarthquakeEvent& event, EpicenterRegions& regions,
                  const std::optional<QString>& lang = std::nullopt);
// The same over the process's epicentre regions.
QString placeName(const EarthquakeEvent& event, const std::optional<QString>& lang = std::nullopt);

}  // namespace varnek
