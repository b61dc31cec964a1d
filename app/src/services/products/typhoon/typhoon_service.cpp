/*
 * Turns each typhoon request into a feed scope name, opens that scope's resources and hands them
 * to a strict reader, with orNone round the whole so that the caller gets an optional. Both lists
 * go through briefs and differ only in their scope, while the track read also binds the wanted id
 * into its reader. All of them work on the one feed that dispose shuts down.
 */
#include "services/products/typhoon/typhoon_service.h"

#include "services/feed/catalog_feed.h"
#include "services/products/product_answer.h"
#include "services/products/typhoon/typhoon_wire.h"

namespace varnek {
namespace {

// The year 2024 gives "typhoon.year.2024", and "typhoon.year.2024.refresh" when a refresh is asked
// for.
QString typhoonScope(const QString& key, bool refresh) {
    QString scope = QStringLiteral("typhoon.") + key;
    if (refresh) {
        scope += QStringLiteral(".refresh");
    }
    return scope;
}

}  // namespace

TyphoonService::TyphoonService(std::unique_ptr<CatalogFeed> feed) : m_feed(std::move(feed)) {}

TyphoonService::~TyphoonService() {
    m_feed->dispose();
}

QCoro::Task<std::optional<QList<TyphoonBrief>>> TyphoonService::fetchActive(bool force) {
    return briefs(typhoonScope(QStringLiteral("active"), force));
}

QCoro::Task<std::optional<QList<TyphoonBrief>>> TyphoonService::fetchYear(int year, bool force) {
    return briefs(typhoonScope(QStringLiteral("year.") + QString::number(year), force));
}

QCoro::Task<std::optional<Typhoon>> TyphoonService::fetchTyphoon(const QString& typhoonId,
                                                                 bool force) {
    const QString scope = typhoonScope(QStringLiteral("track.") + typhoonId, force);
    // The id is captured by value: this is no coroutine and can return before the read ends, when
    // the caller's string may be gone.
    const auto readTrack = [typhoonId](const std::optional<nlohmann::json>& data) {
        return typhoon_wire::trackFromFeed(data, typhoonId);
    };
    return product_answer::orNone(
        scope, product_answer::readFirst(m_feed, m_feed->resources(scope), readTrack));
}

void TyphoonService::dispose() {
    m_feed->dispose();
}

QCoro::Task<std::optional<QList<TyphoonBrief>>> TyphoonService::briefs(const QString& scope) {
    return product_answer::orNone(scope, product_answer::readFirst(m_feed, m_feed->resources(scope),
                                                                   typhoon_wire::briefsFromFeed));
}

}  // namespace varnek
