#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "async/deferred.h"
#include "services/feed/catalog_feed.h"

namespace varnek::testing {

// The requests a held feed received, each waiting for the answer the test releases; outlives
// the feed, which its owner disposes.
struct HeldFeedLog {
    struct Request {
        QString scope;  // with ".refresh" when asked afresh
        QString input;  // compact JSON; "" for a plain scope
        std::shared_ptr<Deferred<std::optional<FeedResource>>> answer;
    };

    QList<Request> requests;
    int disposals = 0;

    // The requests of a scope, in the order asked.
    QList<Request> of(const QString& scope) const {
        QList<Request> found;
        for (const Request& request : requests) {
            if (request.scope == scope) {
                found.append(request);
            }
        }
        return found;
    }
    // Ends every request still waiting without a resource.
    void releaseAll() {
        for (const Request& request : requests) {
            request.answer->resolve(std::nullopt);
        }
    }
};

// A product feed whose every stream waits until the test answers it with one resource, or with
// none, which ends the stream empty. Lets a test order replies as it likes.
class HeldCatalogFeed final : public CatalogFeed {
public:
    explicit HeldCatalogFeed(std::shared_ptr<HeldFeedLog> log) : m_log(std::move(log)) {}

    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources(QString scope) override {
        return hold(std::move(scope), QString());
    }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString scope,
                                                           nlohmann::ordered_json input,
                                                           bool refresh) override {
        if (refresh) {
            scope += QStringLiteral(".refresh");
        }
        return hold(std::move(scope), QString::fromStdString(input.dump()));
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
    void dispose() override { ++m_log->disposals; }

private:
    QCoro::AsyncGenerator<FeedResource> hold(QString scope, QString input) {
        auto answer = Deferred<std::optional<FeedResource>>::create();
        m_log->requests.append({std::move(scope), std::move(input), answer});
        std::optional<FeedResource> resource = co_await answer->wait();
        if (resource) {
            co_yield std::move(*resource);
        }
    }

    std::shared_ptr<HeldFeedLog> m_log;
};

}  // namespace varnek::testing
