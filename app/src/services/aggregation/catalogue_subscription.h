#pragma once

#include <coroutine>
#include <functional>
#include <memory>

namespace varnek {

class CatalogFeed;
struct CatalogUpdate;

// Pulls a feed's catalogue stream into a handler, one update at a time. The
// stream is never dropped half-way: after cancel the handler is no longer
// called, and the stream is read on until it ends, which disposing the feed
// brings about at its next step. Until then the subscription's loop keeps the
// feed alive, even past the subscription itself.
class CatalogueSubscription {
public:
    using Handler = std::function<void(const CatalogUpdate&)>;

    // Starts pulling at once.
    CatalogueSubscription(std::shared_ptr<CatalogFeed> feed, Handler handler);
    ~CatalogueSubscription();
    CatalogueSubscription(const CatalogueSubscription&) = delete;
    CatalogueSubscription& operator=(const CatalogueSubscription&) = delete;

    // May be called from inside the handler.
    void cancel();

private:
    struct State;
    struct Loop;
    static Loop pull(std::shared_ptr<State> state, std::shared_ptr<CatalogFeed> feed);

    std::shared_ptr<State> m_state;
    std::coroutine_handle<> m_loop;
};

}  // namespace varnek
