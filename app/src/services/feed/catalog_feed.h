#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroAsyncGenerator>
#include <nlohmann/json.hpp>

#include "services/feed/catalog_update.h"
#include "services/feed/feed_resource.h"

namespace varnek {

// The client of the makers' feed that every product service reads its scopes
// through. Whoever holds one disposes it, which closes its connections. Every
// stream is bound to the session that was current when it started: it ends
// quietly when the account signs out or changes, or when the feed is disposed.
// Streams are pulled and must be dropped before the feed is destroyed.
class CatalogFeed {
public:
    virtual ~CatalogFeed() = default;
    // The catalogue stream: every source's current list and status, reconnecting
    // until the feed is disposed or the session ends. It never fails; connection
    // errors arrive as status updates.
    virtual QCoro::AsyncGenerator<CatalogUpdate> updates() = 0;
    // The signed products of one scope over one connection; fails with the
    // connection's error (CloudError, a format, type, time-out or request error).
    virtual QCoro::AsyncGenerator<FeedResource> resources(QString scope) = 0;
    // A parameterised query: the scope keyed by the digest of the input's compact
    // JSON (members in the given order); refresh asks the service for a fresh answer.
    virtual QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString scope,
                                                                   nlohmann::ordered_json input,
                                                                   bool refresh = false) = 0;
    // The live TV transport stream: blocks of whole 188-byte packets,
    // reconnecting at once when a connection ends after delivering.
    virtual QCoro::AsyncGenerator<QByteArray> liveMedia() = 0;
    // Final: ends every stream at its next step and closes the connections.
    virtual void dispose() = 0;
};

}  // namespace varnek
