#pragma once

#include <QList>

namespace varnek {

struct EarthquakeEvent;

namespace joho_dedup {

// Reports of the CENC family: ids carrying "CENC", "CD." or "AU.".
bool isCencId(const EarthquakeEvent& event);

// One report per earthquake of the concatenated source lists. CENC-family
// reports within 0.5 degrees, 10 minutes and 10 km of a cluster's first member
// join that cluster, whose winner prefers formal reports (condition "M" or a
// place without the automatic mark "[A]") and then the latest origin; then any
// report repeating the place, position and origin minute of an earlier one
// (winners first) is dropped.
QList<EarthquakeEvent> deduplicateJoho(const QList<EarthquakeEvent>& events);

}  // namespace joho_dedup
}  // namespace varnek
