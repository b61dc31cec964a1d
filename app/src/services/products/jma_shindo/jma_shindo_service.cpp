/*
 * Reads events, searches, count tables and master data from the feed, each as the first resource
 * of a scope, passed through the matching wire reader. product_answer::orNone wraps each read and
 * turns its failure into an empty answer. Reads take their own share of the feed and nothing else
 * of the service, which lets one that is still running outlast it.
 */
#include "services/products/jma_shindo/jma_shindo_service.h"

#include <QDate>
#include <QTime>

#include "services/feed/catalog_feed.h"
#include "services/products/jma_shindo/jma_shindo_input.h"
#include "services/products/jma_shindo/jma_shindo_wire.h"
#include "services/products/product_answer.h"

namespace varnek {
namespace {

constexpr int kJmaShindoFirstYear = 1919;

QString shindoScope(QString scope, bool refresh) {
    if (refresh) {
        scope += QStringLiteral(".refresh");
    }
    return scope;
}

// The input is built inside the read, so a query that cannot be sent answers none as well.
QCoro::Task<JmaShindoSearchResult> readSearch(std::shared_ptr<CatalogFeed> feed, QString prefix,
                                              JmaShindoQuery query, bool force) {
    QCoro::AsyncGenerator<FeedResource> stream =
        feed->resourcesWithInput(prefix, jma_shindo_input::queryInput(query), force);
    // The stream has to be made before this call, because the feed pointer is moved away here.
    JmaShindoSearchResult result = co_await product_answer::readFirst(
        std::move(feed), std::move(stream), jma_shindo_wire::searchResultFromFeed);
    co_return result;
}

}  // namespace

JmaShindoService::JmaShindoService(std::unique_ptr<CatalogFeed> feed) : m_feed(std::move(feed)) {}

JmaShindoService::~JmaShindoService() {
    // Reads under way may still hold the feed, so dropping this share alone would not shut it
    // down.
    m_feed->dispose();
}

const QDateTime& JmaShindoService::epoch() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QDateTime first(QDate(kJmaShindoFirstYear, 1, 1), QTime(0, 0));
    return first;
}

QCoro::Task<std::optional<JmaShindoDetail>> JmaShindoService::fetchEvent(const QString& eventId,
                                                                         bool force) {
    // A forced read of event X asks for shindo.event.X.refresh.
    const QString scope = shindoScope(QStringLiteral("shindo.event.") + eventId, force);
    return product_answer::orNone(scope,
                                  product_answer::readFirst(m_feed, m_feed->resources(scope),
                                                            jma_shindo_wire::detailFromFeed));
}

QCoro::Task<std::optional<JmaShindoSearchResult>> JmaShindoService::search(
    const JmaShindoQuery& query, bool force) {
    // The parameter hides the member function of the same name, hence the explicit this.
    return this->query(QStringLiteral("shindo.search"), query, force);
}

QCoro::Task<std::optional<JmaShindoSearchResult>> JmaShindoService::count(
    const JmaShindoQuery& query, bool force) {
    return this->query(QStringLiteral("shindo.count"), query, force);
}

QCoro::Task<std::optional<JmaShindoMaster>> JmaShindoService::fetchMaster(bool forceRefresh) {
    const QString scope = shindoScope(QStringLiteral("shindo.master"), forceRefresh);
    return product_answer::orNone(scope,
                                  product_answer::readFirst(m_feed, m_feed->resources(scope),
                                                            jma_shindo_wire::masterFromFeed));
}

void JmaShindoService::dispose() {
    m_feed->dispose();
}

QCoro::Task<std::optional<JmaShindoSearchResult>> JmaShindoService::query(
    const QString& prefix, const JmaShindoQuery& query, bool force) {
    // The scope built here only labels the read for orNone. readSearch takes its arguments by
    // value, so the suspended read does not depend on the caller's prefix or query.
    return product_answer::orNone(shindoScope(prefix, force),
                                  readSearch(m_feed, prefix, query, force));
}

}  // namespace varnek
