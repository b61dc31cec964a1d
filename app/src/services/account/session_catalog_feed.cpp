#include "services/account/session_catalog_feed.h"

#include "services/cloud/cloud_error.h"

namespace varnek {

namespace {

constexpr auto kKeyRequired = "feed_key_required";

bool isKeyRefusal(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CloudError& error) {
        return error.error == QLatin1String(kKeyRequired);
    } catch (...) {
        return false;
    }
}

// Passes every item on; a failure is passed on too, after a key refusal was told.
template <typename Item>
QCoro::AsyncGenerator<Item> watched(QCoro::AsyncGenerator<Item> stream,
                                    SessionCatalogFeed::KeyRefused keyRefused) {
    std::exception_ptr failure;
    try {
        auto position = co_await stream.begin();
        while (position != stream.end()) {
            Item item = std::move(*position);
            co_yield item;
            co_await ++position;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (isKeyRefusal(failure)) {
            keyRefused();
        }
        std::rethrow_exception(failure);
    }
}

// The catalogue stream never fails: its last word is a status update.
QCoro::AsyncGenerator<CatalogUpdate> watchedUpdates(QCoro::AsyncGenerator<CatalogUpdate> stream,
                                                    SessionCatalogFeed::KeyRefused keyRefused) {
    auto position = co_await stream.begin();
    while (position != stream.end()) {
        CatalogUpdate update = std::move(*position);
        // Told before the update goes on: a reader may stop at it.
        if (update.status == QLatin1String(kKeyRequired)) {
            keyRefused();
        }
        co_yield update;
        co_await ++position;
    }
}

}  // namespace

SessionCatalogFeed::SessionCatalogFeed(std::unique_ptr<CatalogFeed> feed, KeyRefused keyRefused)
    : m_feed(std::move(feed)), m_keyRefused(std::move(keyRefused)) {}

SessionCatalogFeed::~SessionCatalogFeed() = default;

QCoro::AsyncGenerator<CatalogUpdate> SessionCatalogFeed::updates() {
    return watchedUpdates(m_feed->updates(), m_keyRefused);
}

QCoro::AsyncGenerator<FeedResource> SessionCatalogFeed::resources(QString scope) {
    return watched(m_feed->resources(std::move(scope)), m_keyRefused);
}

QCoro::AsyncGenerator<FeedResource> SessionCatalogFeed::resourcesWithInput(
    QString scope, nlohmann::ordered_json input, bool refresh) {
    return watched(m_feed->resourcesWithInput(std::move(scope), std::move(input), refresh),
                   m_keyRefused);
}

QCoro::AsyncGenerator<QByteArray> SessionCatalogFeed::liveMedia() {
    return watched(m_feed->liveMedia(), m_keyRefused);
}

void SessionCatalogFeed::dispose() {
    m_feed->dispose();
}

}  // namespace varnek
