/*
 * Derives a changed search from an existing one and tells whether a search is limited to an area.
 */
#include "products/jma/jma_shindo_query.h"

namespace varnek {

JmaShindoQuery JmaShindoQuery::copyWith(const Changes& changes) const {
    // Filled field by field from a default query, so a field added to JmaShindoQuery is lost in
    // copies until it is also handled here. A change that holds an empty list replaces the old
    // list, which is how a filter is cleared.
    JmaShindoQuery copy;
    copy.from = changes.from.value_or(from);
    copy.to = changes.to.value_or(to);
    copy.minMag = changes.minMag.value_or(minMag);
    copy.maxMag = changes.maxMag.value_or(maxMag);
    copy.minDepth = changes.minDepth.value_or(minDepth);
    copy.maxDepth = changes.maxDepth.value_or(maxDepth);
    copy.epicenters = changes.epicenters.value_or(epicenters);
    copy.prefectures = changes.prefectures.value_or(prefectures);
    copy.cities = changes.cities.value_or(cities);
    copy.stations = changes.stations.value_or(stations);
    copy.obsInt = changes.obsInt.value_or(obsInt);
    copy.maxInt = changes.maxInt.value_or(maxInt);
    copy.sort = changes.sort.value_or(sort);
    copy.comp = changes.comp.value_or(comp);
    return copy;
}

bool JmaShindoQuery::hasArea() const {
    return !prefectures.isEmpty() || !cities.isEmpty() || !stations.isEmpty();
}

}  // namespace varnek
