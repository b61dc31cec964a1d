#pragma once

#include <memory>

#include "services/products/cenc/cenc_service.h"

namespace varnek {

// What the program runs with while a product service has no client of its
// own yet: every product service built on the feed stays quiet.
// Readers see an empty source, never an error or a crash.

// A latest-product stream that never delivers, an empty catalogue and empty reports.
class UnavailableCencService final : public CencService {
public:
    QCoro::Task<QList<CencEvent>> fetchCatalog(bool force, bool world) override;
    QCoro::Task<CencIntensityReport> fetchReport(qint64 eventId, bool force) override;
    std::unique_ptr<CencLatestStream> watchLatest() override;
    void dispose() override {}
};

}  // namespace varnek
