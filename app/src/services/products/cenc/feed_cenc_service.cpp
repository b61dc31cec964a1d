/*
 * Answers catalogue and report reads from an in-memory cache while it is fresh, and from the feed
 * otherwise. The public methods hand the shared State to static coroutines, so a suspended read
 * keeps the feed and the cache alive after the service is gone. Catalogue reads of one region that
 * overlap share a single trip to the feed, while report reads each make their own. Streams belong
 * to the caller and are only tracked weakly here, so that disposal can stop those still alive
 * before it disposes the feed.
 */
#include "services/products/cenc/feed_cenc_service.h"

#include <QHash>
#include <QPointer>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "async/deferred.h"
#include "clock/clock.h"
#include "services/bulletins/scope_data.h"
#include "services/feed/catalog_feed.h"
#include "services/products/cenc/cenc_records.h"
#include "services/products/cenc/feed_cenc_latest_stream.h"

namespace varnek {

struct FeedCencService::State {
    struct CatalogSlot {
        struct Read {
            qint64 atMs = 0;  // monotonic
            QList<CencEvent> events;
        };
        std::optional<Read> cached;
        // Set only while a catalogue read runs; a reader that finds it set waits for that outcome,
        // even if it asked for a forced read.
        std::shared_ptr<Deferred<QList<CencEvent>>> underWay;
    };
    struct ReportRead {
        qint64 atMs = 0;  // monotonic
        CencIntensityReport report;
    };

    State(std::unique_ptr<CatalogFeed> catalogFeed, Clock& stateClock)
        : feed(std::move(catalogFeed)), clock(stateClock) {}

    // The limit itself is already stale: an answer aged 299,999 ms is served again, one aged
    // 300,000 ms is not.
    bool fresh(qint64 atMs) const { return clock.monotonicMs() - atMs < kCacheMs; }
    CatalogSlot& catalog(bool world) { return world ? worldCatalog : chinaCatalog; }

    // Shared because each stream holds the feed too and may outlive the service.
    std::shared_ptr<CatalogFeed> feed;
    Clock& clock;
    // Makes a second disposal do nothing and new streams come out stopped; catalogue and report
    // reads do not look at it.
    bool disposed = false;
    CatalogSlot worldCatalog;
    CatalogSlot chinaCatalog;
    QHash<qint64, ReportRead> reports;
    std::vector<QPointer<FeedCencLatestStream>> streams;
};

namespace {

// Forced reads ask the service for a fresh answer.
QString cencScopeOf(QString scope, bool force) {
    if (force) {
        scope += QStringLiteral(".refresh");
    }
    return scope;
}

}  // namespace

QCoro::Task<QList<CencEvent>> FeedCencService::loadCatalog(std::shared_ptr<State> state, bool force,
                                                           bool world) {
    const QString scope = cencScopeOf(
        QStringLiteral("cenc.catalog.") + (world ? QStringLiteral("world") : QStringLiteral("cn")),
        force);
    const std::optional<nlohmann::json> data = co_await scopeData(*state->feed, scope);
    QList<CencEvent> events = cenc_records::catalogFrom(data);
    // Reached only when the answer has been parsed, so a failed read leaves the earlier entry in
    // place. The age runs from the arrival of the answer, not from the request.
    state->catalog(world).cached = {state->clock.monotonicMs(), events};
    co_return events;
}

QCoro::Task<QList<CencEvent>> FeedCencService::readCatalog(std::shared_ptr<State> state, bool force,
                                                           bool world) {
    auto& slot = state->catalog(world);
    if (slot.underWay) {
        // The running read empties the slot before it settles the outcome, so a waiter needs its
        // own hold on the object it waits for.
        const auto underWay = slot.underWay;
        co_return co_await underWay->wait();
    }
    if (!force && slot.cached && state->fresh(slot.cached->atMs)) {
        QList<CencEvent> events = slot.cached->events;
        co_return events;
    }
    const auto underWay = Deferred<QList<CencEvent>>::create();
    slot.underWay = underWay;
    QList<CencEvent> events;
    std::exception_ptr failure;
    try {
        events = co_await loadCatalog(state, force, world);
    } catch (...) {
        // Kept for later so that success and failure both pass through the clearing of the slot; a
        // slot left set would make later readers wait on a finished read.
        failure = std::current_exception();
    }
    // Cleared before the outcome is passed on: a waiter that resumes and reads again must not join
    // this finished read.
    slot.underWay.reset();
    if (failure) {
        underWay->fail(failure);
        std::rethrow_exception(failure);
    }
    underWay->resolve(events);
    co_return events;
}

QCoro::Task<CencIntensityReport> FeedCencService::readReport(std::shared_ptr<State> state,
                                                             qint64 eventId, bool force) {
    if (!force) {
        const auto cached = state->reports.constFind(eventId);
        if (cached != state->reports.cend() && state->fresh(cached->atMs)) {
            CencIntensityReport report = cached->report;
            co_return report;
        }
    }
    const QString scope =
        cencScopeOf(QStringLiteral("cenc.report.") + QString::number(eventId), force);
    const std::optional<nlohmann::json> data = co_await scopeData(*state->feed, scope);
    CencIntensityReport report = cenc_records::reportFrom(data, eventId);
    // When two reads of one event overlap, the one that finishes last decides what is cached.
    state->reports.insert(eventId, {state->clock.monotonicMs(), report});
    co_return report;
}

FeedCencService::FeedCencService(std::unique_ptr<CatalogFeed> feed, Clock& clock)
    : m_state(std::make_shared<State>(std::move(feed), clock)) {}

FeedCencService::~FeedCencService() {
    dispose();
}

QCoro::Task<QList<CencEvent>> FeedCencService::fetchCatalog(bool force, bool world) {
    return readCatalog(m_state, force, world);
}

QCoro::Task<CencIntensityReport> FeedCencService::fetchReport(qint64 eventId, bool force) {
    return readReport(m_state, eventId, force);
}

std::unique_ptr<CencLatestStream> FeedCencService::watchLatest() {
    auto stream = std::make_unique<FeedCencLatestStream>(m_state->feed, m_state->clock);
    if (m_state->disposed) {
        stream->stop();
        return stream;
    }
    // Callers destroy their streams without telling the service, so the dead entries are swept out
    // whenever a new stream is added.
    std::erase_if(m_state->streams, [](const auto& live) { return live.isNull(); });
    m_state->streams.emplace_back(stream.get());
    return stream;
}

void FeedCencService::dispose() {
    if (m_state->disposed) {
        return;
    }
    m_state->disposed = true;
    // Streams stop before the feed is disposed, so whatever disposal does to their subscriptions
    // finds them already ended and starts no retry.
    for (const QPointer<FeedCencLatestStream>& stream : std::as_const(m_state->streams)) {
        if (stream) {
            stream->stop();
        }
    }
    m_state->streams.clear();
    m_state->feed->dispose();
}

}  // namespace varnek
