#include "services/unavailable/unavailable_catalog.h"

namespace varnek {

namespace {

class ClosedCatalogFeed final : public CatalogFeed {
public:
    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    void dispose() override {}
};

}  // namespace

std::unique_ptr<CatalogFeed> UnavailableCloudAccount::catalogFeed() {
    return std::make_unique<ClosedCatalogFeed>();
}

QCoro::Task<bool> UnavailableCloudAccount::launchWaveform(StationWaveformLaunchRequest) {
    co_return false;
}

std::unique_ptr<CencLatestStream> UnavailableCencService::watchLatest() {
    return std::make_unique<CencLatestStream>();
}

QCoro::Task<GroundInfo> UnavailableJshisGroundService::fetch(double, double) {
    co_return GroundInfo{};
}

}  // namespace varnek
