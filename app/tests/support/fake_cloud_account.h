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
    QCoro::AsyncGenerator<FeedResource> resources(QString) override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString, nlohmann::ordered_json,
                                                           bool) override {
        co_return;
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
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
    void signIn(const QString& user) { setState(std::optional(CloudProfile{user})); }

    int feedsMade = 0;
    int feedsDisposed = 0;
};

}  // namespace varnek::testing
