#include "services/unavailable/unavailable_catalog.h"

#include "services/cloud_error.h"

namespace varnek {

namespace {

// The feed of a session that never signs in: streams behave as signed out.
class ClosedCatalogFeed final : public CatalogFeed {
public:
    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources(QString) override { co_await signedOut(); }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString, nlohmann::ordered_json,
                                                           bool) override {
        co_await signedOut();
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_await signedOut(); }
    void dispose() override {}

private:
    static QCoro::Task<void> signedOut() {
        throw CloudError(QStringLiteral("session_expired"));
        co_return;
    }
};

}  // namespace

std::unique_ptr<CatalogFeed> UnavailableCloudAccount::catalogFeed() {
    return std::make_unique<ClosedCatalogFeed>();
}

std::unique_ptr<CencLatestStream> UnavailableCencService::watchLatest() {
    return std::make_unique<CencLatestStream>();
}

QCoro::Task<GroundInfo> UnavailableJshisGroundService::fetch(double, double) {
    co_return GroundInfo{};
}

}  // namespace varnek
