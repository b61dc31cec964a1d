#pragma once

#include <functional>
#include <memory>

#include "services/feed/catalog_feed.h"

namespace varnek {

// A feed client of the account session that tells the account when the
// service refuses the session's installation key ("feed_key_required"): the
// session is bound to a key this installation no longer has, and only a new
// sign-in binds the current one. Everything else passes through unchanged.
class SessionCatalogFeed final : public CatalogFeed {
public:
    using KeyRefused = std::function<void()>;

    SessionCatalogFeed(std::unique_ptr<CatalogFeed> feed, KeyRefused keyRefused);
    ~SessionCatalogFeed() override;

    QCoro::AsyncGenerator<CatalogUpdate> updates() override;
    QCoro::AsyncGenerator<FeedResource> resources(QString scope) override;
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString scope,
                                                           nlohmann::ordered_json input,
                                                           bool refresh = false) override;
    QCoro::AsyncGenerator<QByteArray> liveMedia() override;
    void dispose() override;

private:
    std::unique_ptr<CatalogFeed> m_feed;
    KeyRefused m_keyRefused;
};

}  // namespace varnek
