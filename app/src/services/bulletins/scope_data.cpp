/*
 * Opens a scope's stream, waits for its first resource and hands on that resource's data, which
 * may be empty.
 */
#include "services/bulletins/scope_data.h"

#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_feed.h"
#include "services/feed/first_resource.h"

namespace varnek {

QCoro::Task<std::optional<nlohmann::json>> scopeData(CatalogFeed& feed, QString scope) {
    return streamData(feed.resources(std::move(scope)));
}

QCoro::Task<std::optional<nlohmann::json>> streamData(QCoro::AsyncGenerator<FeedResource> stream) {
    FeedResource resource = co_await firstResource(std::move(stream));
    // Only an expiry of exactly 0 stands for a switched-off scope; a resource without data passes
    // as it is.
    if (resource.expiresAt == 0) {
        throw CloudError(QStringLiteral("feed_denied"));
    }
    std::optional<nlohmann::json> data = std::move(resource.data);
    co_return data;
}

}  // namespace varnek
