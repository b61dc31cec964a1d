#pragma once

namespace varnek {

// The client of the makers' feed that every product service reads its scopes
// through. Whoever holds one disposes it, which closes its connections.
class CatalogFeed {
public:
    virtual ~CatalogFeed() = default;
    virtual void dispose() = 0;
};

}  // namespace varnek
