#pragma once

#include "services/jma_station_catalog.h"
#include "services/moment_tensor_service.h"

namespace varnek {

// The product services of a program whose readers have not been built yet. Each still owns
// and disposes the feed client it was given.

class UnavailableMomentTensorService final : public MomentTensorService {
public:
    explicit UnavailableMomentTensorService(std::unique_ptr<CatalogFeed> feed);
    ~UnavailableMomentTensorService() override;

    void dispose() override;

private:
    std::unique_ptr<CatalogFeed> m_feed;
};

// Loads nothing, so no report places any station.
class UnavailableJmaStationCatalog final : public JmaStationCatalog {
public:
    QCoro::Task<void> ensureLoaded() override { co_return; }
    bool loaded() const override { return false; }
    std::optional<JmaObservedIntensity> observedFrom(const JmaXmlReport&) const override {
        return std::nullopt;
    }
};

}  // namespace varnek
