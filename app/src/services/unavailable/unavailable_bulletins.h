#pragma once

#include "services/bulletin_service.h"
#include "services/jma_station_catalog.h"
#include "services/moment_tensor_service.h"
#include "services/nmefc_service.h"

namespace varnek {

// The bulletin services of a program whose product readers have not been built yet: every
// fetch fails with CloudError "unavailable", so the polls show the source as failing rather
// than empty. Each still owns and disposes the feed client it was given.

class UnavailableBulletinService final : public BulletinService {
public:
    explicit UnavailableBulletinService(std::unique_ptr<CatalogFeed> feed);
    ~UnavailableBulletinService() override;

    QCoro::Task<QList<TsunamiAlert>> fetchJmaTsunami() override;
    QCoro::Task<NoaaFetch> fetchNoaa(bool includeCancelled) override;
    QCoro::Task<QList<JmaXmlReport>> fetchJmaReports() override;
    void dispose() override;

private:
    std::unique_ptr<CatalogFeed> m_feed;
};

class UnavailableNmefcService final : public NmefcService {
public:
    explicit UnavailableNmefcService(std::unique_ptr<CatalogFeed> feed);
    ~UnavailableNmefcService() override;

    QCoro::Task<QList<TsunamiAlert>> fetchAlerts(bool coastalRows) override;
    void dispose() override;

private:
    std::unique_ptr<CatalogFeed> m_feed;
};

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
