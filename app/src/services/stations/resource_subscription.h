#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace varnek {

class CatalogFeed;
struct FeedResource;

// Pulls one scope's resources from a feed into a handler, one at a time, and reports the
// stream's end or failure once. After cancel no handler runs again and the stream is dropped
// at its next resource, which closes its connection; one that stays silent is closed by the
// feed's idle limit or its disposal. Until then the pull keeps the feed alive.
class ResourceSubscription {
public:
    using OnResource = std::function<void(const FeedResource&)>;
    // None for a stream that simply ended.
    using OnEnd = std::function<void(std::exception_ptr failure)>;

    // Starts pulling at once.
    ResourceSubscription(std::shared_ptr<CatalogFeed> feed, QString scope, OnResource onResource,
                         OnEnd onEnd);
    // Cancels.
    ~ResourceSubscription();
    ResourceSubscription(const ResourceSubscription&) = delete;
    ResourceSubscription& operator=(const ResourceSubscription&) = delete;

    // May be called from inside a handler.
    void cancel();
    // True once the stream ended or failed, which can happen before the constructor returns.
    bool ended() const;

private:
    struct Handlers;
    // Left to run on its own: a dropped task finishes and frees itself.
    static QCoro::Task<void> pull(std::shared_ptr<Handlers> handlers,
                                  std::shared_ptr<CatalogFeed> feed, QString scope);

    std::shared_ptr<Handlers> m_handlers;
};

}  // namespace varnek
