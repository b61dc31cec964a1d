#pragma once

#include <functional>
#include <memory>

namespace varnek {

class CatalogFeed;

// Makes the feed of a database page's own service; called once, on the first read. None makes
// a feed of the signed-in account.
using JmaShindoFeedFactory = std::function<std::unique_ptr<CatalogFeed>()>;

}  // namespace varnek
