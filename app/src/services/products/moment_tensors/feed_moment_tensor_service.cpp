/*
 * Answers moment-tensor reads through a feed and keeps the last catalogue it parsed. The feed, the
 * clock and that catalogue sit in one shared state, which a running coroutine holds as well, so
 * destroying the service disposes the feed but does not free what a read still uses. Pictures
 * bypass the kept catalogue and are read anew for each call.
 */
#include "services/products/moment_tensors/feed_moment_tensor_service.h"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "services/bulletins/scope_data.h"
#include "services/feed/catalog_feed.h"
#include "services/products/moment_tensors/moment_tensor_records.h"

namespace varnek {

struct FeedMomentTensorService::State {
    struct Catalog {
        qint64 atMs = 0;  // monotonic
        QList<MomentTensorSolution> solutions;
    };

    State(std::unique_ptr<CatalogFeed> catalogFeed, Clock& stateClock)
        : feed(std::move(catalogFeed)), clock(stateClock) {}

    std::unique_ptr<CatalogFeed> feed;
    Clock& clock;
    std::optional<Catalog> cached;
};

FeedMomentTensorService::FeedMomentTensorService(std::unique_ptr<CatalogFeed> feed, Clock& clock)
    : m_state(std::make_shared<State>(std::move(feed), clock)) {}

FeedMomentTensorService::~FeedMomentTensorService() {
    dispose();
}

QCoro::Task<QList<MomentTensorSolution>> FeedMomentTensorService::fetch(bool force) {
    return readCatalog(m_state, force);
}

// Static, with the state taken by value: the coroutine frame then owns a reference, where a member
// coroutine would depend on this staying alive.
QCoro::Task<QList<MomentTensorSolution>> FeedMomentTensorService::readCatalog(
    std::shared_ptr<State> state, bool force) {
    // A catalogue stored at 1,000,000 ms is served up to 1,299,999 and read again from 1,300,000.
    if (!force && state->cached && state->clock.monotonicMs() - state->cached->atMs < kCacheMs) {
        QList<MomentTensorSolution> solutions = state->cached->solutions;
        co_return solutions;
    }
    // Gives "moment.catalog.200", or "moment.catalog.200.refresh" when forced.
    QString scope = QStringLiteral("moment.catalog.") + QString::number(kCatalogLimit);
    if (force) {
        scope += QStringLiteral(".refresh");
    }
    const std::optional<nlohmann::json> data = co_await scopeData(*state->feed, scope);
    QList<MomentTensorSolution> solutions = moment_tensor_records::catalogFrom(data);
    // An exception from the read or the parsing skips this line, so the earlier catalogue and its
    // time stay. The age counts from the end of the read, not its start.
    state->cached = State::Catalog{state->clock.monotonicMs(), solutions};
    co_return solutions;
}

QCoro::Task<QByteArray> FeedMomentTensorService::fetchOfficialBeachball(qint64 solutionId) {
    // The feed client outlives the read even when this service goes first.
    const std::shared_ptr<State> state = m_state;
    const std::optional<nlohmann::json> data = co_await scopeData(
        *state->feed, QStringLiteral("moment.image.") + QString::number(solutionId));
    QByteArray png = moment_tensor_records::officialBeachballFrom(data);
    co_return png;
}

void FeedMomentTensorService::dispose() {
    m_state->feed->dispose();
}

}  // namespace varnek
