#include "services/aggregation/aggregation_service.h"

#include "core/iso_time.h"
#include "models/earthquake_event.h"

namespace varnek {

bool AggregationService::preferReport(const EarthquakeEvent& a, const EarthquakeEvent& b) {
    if (a.cancelled != b.cancelled) {
        return a.cancelled;
    }
    if (a.reportNum != b.reportNum) {
        return a.reportNum > b.reportNum;
    }
    const std::optional<qint64> aTime = iso_time::parse(a.reportTime);
    const std::optional<qint64> bTime = iso_time::parse(b.reportTime);
    if (!aTime || !bTime) {
        return aTime.has_value();
    }
    return *aTime >= *bTime;
}

}  // namespace varnek
