#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "services/cloud_account.h"

namespace varnek::testing {

// A feed without updates that only counts its disposals.
struct FakeFeed final : CatalogFeed {
    explicit FakeFeed(int& disposals) : disposed(disposals) {}
    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    void dispose() override { ++disposed; }
    int& disposed;
};

// An account session that signs in on demand and counts the feeds it hands out.
class FakeAccount final : public CloudAccount {
public:
    std::unique_ptr<CatalogFeed> catalogFeed() override {
        ++feedsMade;
        return std::make_unique<FakeFeed>(feedsDisposed);
    }
    QCoro::Task<bool> launchWaveform(StationWaveformLaunchRequest request) override {
        waveformRequests.append(request);
        co_return launchAnswer;
    }
    void signIn(const QString& user) { setState(std::optional(CloudProfile{user})); }
    void signOut() { setState(std::optional<CloudProfile>()); }

    int feedsMade = 0;
    int feedsDisposed = 0;
    QList<StationWaveformLaunchRequest> waveformRequests;
    bool launchAnswer = true;
};

}  // namespace varnek::testing
