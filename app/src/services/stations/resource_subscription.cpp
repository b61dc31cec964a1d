/*
 * Runs one coroutine that hands a feed's resources to a callback and then reports how the stream
 * ended. The coroutine and the object that started it share one Handlers block, so the callbacks
 * and flags stay valid when the object is destroyed while the pull is still suspended.
 */
#include "services/stations/resource_subscription.h"

#include <QCoroAsyncGenerator>

#include <utility>

#include "async/unawaited_task.h"
#include "services/feed/catalog_feed.h"

namespace varnek {

struct ResourceSubscription::Handlers {
    OnResource onResource;
    OnEnd onEnd;
    bool cancelled = false;
    bool ended = false;
};

QCoro::Task<void> ResourceSubscription::pull(std::shared_ptr<Handlers> handlers,
                                             std::shared_ptr<CatalogFeed> feed, QString scope) {
    std::exception_ptr failure;
    try {
        QCoro::AsyncGenerator<FeedResource> stream = feed->resources(std::move(scope));
        for (auto resource = co_await stream.begin(); resource != stream.end();
             co_await ++resource) {
            if (handlers->cancelled) {
                // Dropping the stream where it yields closes its connection.
                co_return;
            }
            // An exception thrown by the handler lands in the catch below as well, so it ends the
            // pull and reaches onEnd like a failure of the stream.
            handlers->onResource(*resource);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Set before onEnd runs, so a handler that asks ended() already gets true.
    handlers->ended = true;
    if (!handlers->cancelled) {
        handlers->onEnd(failure);
    }
}

ResourceSubscription::ResourceSubscription(std::shared_ptr<CatalogFeed> feed, QString scope,
                                           OnResource onResource, OnEnd onEnd)
    : m_handlers(std::make_shared<Handlers>(Handlers{std::move(onResource), std::move(onEnd)})) {
    startUnawaited(QStringLiteral("resource subscription: pull"),
                   pull(m_handlers, std::move(feed), std::move(scope)));
}

ResourceSubscription::~ResourceSubscription() {
    cancel();
}

bool ResourceSubscription::ended() const {
    return m_handlers->ended;
}

void ResourceSubscription::cancel() {
    m_handlers->cancelled = true;
}

}  // namespace varnek
