#pragma once

#include <memory>

#include "services/cenc_service.h"
#include "services/cloud_account.h"
#include "services/jshis_ground_service.h"

namespace varnek {

// What the program runs with while it has no client of the makers' service:
// nobody can sign in, and every product service built on the feed stays quiet.
// Readers see an empty source, never an error or a crash.

// Always signed out; its feed carries nothing.
class UnavailableCloudAccount final : public CloudAccount {
public:
    std::unique_ptr<CatalogFeed> catalogFeed() override;
    // Never signed in, so there is no token to hand over.
    QCoro::Task<bool> launchWaveform(StationWaveformLaunchRequest request) override;
};

// A latest-product stream that never delivers.
class UnavailableCencService final : public CencService {
public:
    std::unique_ptr<CencLatestStream> watchLatest() override;
    void dispose() override {}
};

// Every point answers without an amplification, as a failing feed would.
class UnavailableJshisGroundService final : public JshisGroundService {
public:
    QCoro::Task<GroundInfo> fetch(double latitude, double longitude) override;
    void dispose() override {}
};

}  // namespace varnek
