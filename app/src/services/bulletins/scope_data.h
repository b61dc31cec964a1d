#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>
#include <QCoroAsyncGenerator>
#include <nlohmann/json.hpp>

#include "services/feed/feed_resource.h"

namespace varnek {

class CatalogFeed;

// The data of the first resource of a scope. A scope the service switched off fails with
// CloudError "feed_denied"; a resource past its expiry is still read, as the feed let it
// through. The feed's failures pass unchanged.
QCoro::Task<std::optional<nlohmann::json>> scopeData(CatalogFeed& feed, QString scope);
// The same for a stream already asked for, such as one of an input-keyed scope.
QCoro::Task<std::optional<nlohmann::json>> streamData(QCoro::AsyncGenerator<FeedResource> stream);

}  // namespace varnek
