/*
 * Runs a coroutine that reads the feed's update stream and passes each update to a handler on the
 * same call path. The coroutine and the subscription share a small state holding the handler and
 * the cancel flag, so either may end first. Whichever ends last releases the coroutine frame: the
 * destructor does it for a finished loop, and an orphaned loop does it for itself.
 */
#include "services/aggregation/catalogue_subscription.h"

#include <QLoggingCategory>

#include <coroutine>
#include <exception>

#include <qcoro/qcoroasyncgenerator.h>

#include "monitoring/startup_trace.h"
#include "services/feed/catalog_feed.h"

namespace varnek {
namespace {

Q_LOGGING_CATEGORY(lcSubscription, "varnek.aggregation.feed")

}  // namespace

// A coroutine that waits at its end for the subscription to free it, or
// frees itself when the subscription has already gone.
struct CatalogueSubscription::Loop {
    struct promise_type {
        bool orphaned = false;

        Loop get_return_object() {
            return Loop{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        // The loop starts inside the constructor and runs to its first real wait, so the handler
        // may be called before the constructor returns.
        std::suspend_never initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct FinalSuspend {
                bool orphaned;
                // When orphaned, the coroutine does not suspend at its end and its frame is freed
                // on the way out. Otherwise it stays suspended there, which is what lets the
                // destructor ask done() and destroy it.
                bool await_ready() const noexcept { return orphaned; }
                void await_suspend(std::coroutine_handle<>) const noexcept {}
                void await_resume() const noexcept {}
            };
            return FinalSuspend{orphaned};
        }
        void return_void() noexcept {}
        // The loop catches what the stream throws; anything else is a bug.
        void unhandled_exception() noexcept { std::terminate(); }
    };

    std::coroutine_handle<promise_type> handle;
};

struct CatalogueSubscription::State {
    Handler handler;
    bool cancelled = false;
};

CatalogueSubscription::CatalogueSubscription(std::shared_ptr<CatalogFeed> feed, Handler handler)
    : m_state(std::make_shared<State>(State{std::move(handler), false})) {
    m_loop = pull(m_state, std::move(feed)).handle;
}

CatalogueSubscription::~CatalogueSubscription() {
    cancel();
    if (m_loop.done()) {
        m_loop.destroy();
    } else {
        // m_loop has no promise type, so the typed handle is rebuilt from its address to reach the
        // flag.
        std::coroutine_handle<Loop::promise_type>::from_address(m_loop.address())
            .promise()
            .orphaned = true;
    }
}

void CatalogueSubscription::cancel() {
    m_state->cancelled = true;
}

// Both pointers are taken by value and so live in the coroutine frame; references would dangle
// after the first suspension.
CatalogueSubscription::Loop CatalogueSubscription::pull(std::shared_ptr<State> state,
                                                        std::shared_ptr<CatalogFeed> feed) {
    try {
        QCoro::AsyncGenerator<CatalogUpdate> updates = feed->updates();
        for (auto update = co_await updates.begin(); update != updates.end(); co_await ++update) {
            if (state->cancelled) {
                // Moves on to the next update instead of leaving, so a cancelled stream is still
                // read to its end.
                continue;
            }
            // One update that cannot be applied is skipped: the stream, and every update after
            // it, goes on.
            StartupTrace::process().mark(StartupMark::firstFeedRecord);
            try {
                state->handler(*update);
            } catch (const std::exception& error) {
                qCWarning(lcSubscription).noquote() << "catalogue update skipped:" << error.what();
            }
        }
    } catch (const std::exception& error) {
        qCWarning(lcSubscription).noquote() << "catalogue stream failed:" << error.what();
    }
}

}  // namespace varnek
