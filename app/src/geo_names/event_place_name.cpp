/*
 * Looks up the region id stored in an event and lets EpicenterRegions::nameOf name that region at
 * the event's coordinates; an id that finds no region leaves the event's own hypoCenter text.
 */
#include "geo_names/event_place_name.h"

#include "geo_names/epicenter_regions.h"
#include "l10n/app_locale.h"
#include "models/earthquake_event.h"

namespace varnek {

QString placeName(const EarthquakeEvent& event, EpicenterRegions& regions,
                  const std::optional<QString>& lang) {
    const auto region = regions.byId(event.regionId);
    if (!region) {
        return event.hypoCenter;
    }
    return regions.nameOf(*region, lang.value_or(gCurrentAppLocale.languageCode), event.latitude,
                          event.longitude);
}

QString placeName(const EarthquakeEvent& event, const std::optional<QString>& lang) {
    return placeName(event, EpicenterRegions::instance(), lang);
}

}  // namespace varnek
