#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

namespace varnek {

class CatalogFeed;

// The data of the first resource of a scope. A scope the service switched off fails with
// CloudError "feed_denied"; a resource past its expiry is still read, as the feed let it
// through. The feed's failures pass unchanged.
QCoro::Task<std::optional<nlohmann::json>> scopeData(CatalogFeed& feed, QString scope);

}  // namespace varnek
