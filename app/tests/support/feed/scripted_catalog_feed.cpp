/*
 * Delivers pushed updates to one consumer: push() and dispose() change the state first, then
 * resume the waiting stream on the caller's stack.
 */
#include "support/feed/scripted_catalog_feed.h"

#include <utility>

namespace varnek::testing {

ScriptedCatalogFeed::~ScriptedCatalogFeed() {
    dispose();
}

QCoro::AsyncGenerator<CatalogUpdate> ScriptedCatalogFeed::updates() {
    while (true) {
        co_await NextUpdate{this};
        // Checked before the queue, so disposal drops updates still queued and front() never meets
        // an empty queue.
        if (m_disposed) {
            co_return;
        }
        CatalogUpdate next = std::move(m_queue.front());
        m_queue.pop_front();
        co_yield next;
    }
}

void ScriptedCatalogFeed::dispose() {
    ++m_disposals;
    m_disposed = true;
    wake();
}

void ScriptedCatalogFeed::push(CatalogUpdate update) {
    m_queue.push_back(std::move(update));
    wake();
}

void ScriptedCatalogFeed::wake() {
    if (m_waiter) {
        std::exchange(m_waiter, {}).resume();
    }
}

}  // namespace varnek::testing
