#pragma once

#include <QCoroAsyncGenerator>

#include "services/feed/catalog_update.h"

namespace varnek {

// The client of the makers' feed that every product service reads its scopes
// through. Whoever holds one disposes it, which closes its connections.
class CatalogFeed {
public:
    virtual ~CatalogFeed() = default;
    // The catalogue stream: every source's current list and status, reconnecting
    // until the feed is disposed or the session ends. It never fails; connection
    // errors arrive as status updates.
    virtual QCoro::AsyncGenerator<CatalogUpdate> updates() = 0;
    virtual void dispose() = 0;
};

}  // namespace varnek
