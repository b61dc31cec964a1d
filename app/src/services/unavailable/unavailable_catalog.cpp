/*
 * Completes each query at once with empty data.
 */
#include "services/unavailable/unavailable_catalog.h"

namespace varnek {

QCoro::Task<QList<CencEvent>> UnavailableCencService::fetchCatalog(bool, bool) {
    co_return QList<CencEvent>();
}

QCoro::Task<CencIntensityReport> UnavailableCencService::fetchReport(qint64 eventId, bool) {
    // The requested id is kept so the empty report still matches its request.
    co_return CencIntensityReport{.eventId = eventId};
}

std::unique_ptr<CencLatestStream> UnavailableCencService::watchLatest() {
    return std::make_unique<CencLatestStream>();
}

}  // namespace varnek
