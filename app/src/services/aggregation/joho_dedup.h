#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

namespace varnek {

struct EarthquakeEvent;

namespace joho_dedup {

// Reports of the CENC family: ids carrying "CENC", "CD." or "AU.".
bool isCencId(const EarthquakeEvent& event);

// What the de-duplication reads of one report, worked out once per report so
// that merging lists resent again and again does not redo it.
struct DedupKey {
    bool cenc = false;
    std::optional<qint64> originMs;  // read for the CENC family only
    QString placeTime;               // place, position and origin minute
};
DedupKey dedupKeyOf(const EarthquakeEvent& event);

struct DedupEntry {
    const EarthquakeEvent* event;
    const DedupKey* key;  // dedupKeyOf(*event)
};

// One report per earthquake of the concatenated source lists. CENC-family
// reports within 0.5 degrees, 10 minutes and 10 km of a cluster's first member
// join that cluster, whose winner prefers formal reports (condition "M" or a
// place without the automatic mark "[A]") and then the latest origin; then any
// report repeating the place, position and origin minute of an earlier one
// (winners first) is dropped.
// The entries' events are kept, not copied: the result points into them.
std::vector<const EarthquakeEvent*> deduplicateJoho(std::span<const DedupEntry> entries);
QList<EarthquakeEvent> deduplicateJoho(const QList<EarthquakeEvent>& events);

}  // namespace joho_dedup
}  // namespace varnek
