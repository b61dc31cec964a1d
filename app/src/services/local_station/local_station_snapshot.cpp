/*
 * Merges partial metadata updates and judges whether the station's data is fresh.
 */
#include "services/local_station/local_station_snapshot.h"

namespace varnek {

LocalStationMetadata LocalStationMetadata::copyWith(const Changes& changes) const {
    LocalStationMetadata next = *this;
    // An absent change keeps the old value, so no field can be cleared here.
    next.latitude = changes.latitude ? changes.latitude : latitude;
    next.longitude = changes.longitude ? changes.longitude : longitude;
    next.accuracyM = changes.accuracyM ? changes.accuracyM : accuracyM;
    next.headingDeg = changes.headingDeg ? changes.headingDeg : headingDeg;
    return next;
}

// At 4,999 ms the station is live, at 5,000 it is not.
bool LocalStationSnapshot::isLive(qint64 nowMs) const {
    return lastPacketAt.has_value() && nowMs - lastPacketAt->toMSecsSinceEpoch() < kLiveMs;
}

}  // namespace varnek
