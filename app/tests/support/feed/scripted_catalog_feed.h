#pragma once

#include <coroutine>
#include <deque>

#include "services/feed/catalog_feed.h"

namespace varnek::testing {

// A catalogue feed that yields the updates a test pushes, in order. An update
// pushed while the consumer waits reaches it within push(), as a decoded
// record reaches it within the turn of the loop that decoded it. Disposing it
// ends the stream.
class ScriptedCatalogFeed final : public CatalogFeed {
public:
    ScriptedCatalogFeed() = default;
    ~ScriptedCatalogFeed() override;
    ScriptedCatalogFeed(const ScriptedCatalogFeed&) = delete;
    ScriptedCatalogFeed& operator=(const ScriptedCatalogFeed&) = delete;

    QCoro::AsyncGenerator<CatalogUpdate> updates() override;
    // The aggregation reads only the catalogue: the other streams are empty.
    QCoro::AsyncGenerator<FeedResource> resources(QString) override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString, nlohmann::ordered_json,
                                                           bool) override {
        co_return;
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
    void dispose() override;

    void push(CatalogUpdate update);
    // Whether a consumer is waiting for the next update.
    bool isListening() const { return static_cast<bool>(m_waiter); }
    int disposals() const { return m_disposals; }

private:
    // Lives in the stream's frame: a stream dropped while waiting unregisters itself.
    struct NextUpdate {
        ScriptedCatalogFeed* feed;
        bool waiting = false;
        ~NextUpdate() {
            if (waiting) {
                feed->m_waiter = {};
            }
        }
        bool await_ready() const noexcept { return feed->m_disposed || !feed->m_queue.empty(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept {
            feed->m_waiter = waiter;
            waiting = true;
        }
        void await_resume() noexcept { waiting = false; }
    };

    void wake();

    std::deque<CatalogUpdate> m_queue;
    std::coroutine_handle<> m_waiter;
    bool m_disposed = false;
    int m_disposals = 0;
};

}  // namespace varnek::testing
