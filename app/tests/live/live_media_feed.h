#pragma once

#include <QByteArray>
#include <QScopeGuard>

#include <deque>
#include <memory>

#include "async/deferred.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_feed.h"

namespace varnek::testing {

// A feed whose live stream yields what the test pushes: blocks, its end or its failure.
class MediaFeed final : public CatalogFeed {
public:
    struct Item {
        enum class Kind { Block, End, Failure };
        Kind kind = Kind::Block;
        QByteArray block;
    };

    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources(QString) override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString, nlohmann::ordered_json,
                                                           bool) override {
        co_return;
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override {
        ++subscriptions;
        // Also when the relay drops the stream while it waits: nothing wakes a frame that is gone,
        // and what was pushed for this connection does not reach the next.
        const auto ended = qScopeGuard([this] {
            ++closed;
            m_arrived.reset();
            m_items.clear();
        });
        while (true) {
            if (m_items.empty() && !m_disposed) {
                const auto arrived = m_arrived = Deferred<bool>::create();
                co_await arrived->wait();
            }
            if (m_disposed) {
                co_return;
            }
            Item item = m_items.front();
            m_items.pop_front();
            if (item.kind == Item::Kind::End) {
                co_return;
            }
            if (item.kind == Item::Kind::Failure) {
                throw CloudError(QStringLiteral("feed_source_unavailable"));
            }
            co_yield item.block;
        }
    }
    void dispose() override {
        ++disposals;
        m_disposed = true;
        wake();
    }

    void push(Item item) {
        m_items.push_back(std::move(item));
        wake();
    }
    void push(const QByteArray& block) { push(Item{Item::Kind::Block, block}); }
    bool waiting() const { return m_arrived && !m_arrived->isSettled(); }

    int subscriptions = 0;
    int closed = 0;
    int disposals = 0;

private:
    void wake() {
        if (m_arrived) {
            std::exchange(m_arrived, nullptr)->resolve(true);
        }
    }

    std::deque<Item> m_items;
    std::shared_ptr<Deferred<bool>> m_arrived;
    bool m_disposed = false;
};

}  // namespace varnek::testing
