/*
 * Serves ShakeMap searches, details, grids, contours, secondary data and rasters from a feed. The
 * service owns the shared ShakemapReads and passes it on weakly; an operation locks it briefly to
 * start a read, then waits on a Deferred that readScope settles. Reads of the same scope share one
 * Deferred through the pending table, while searches go their own way. A detail with a ShakeMap
 * product must be read first, because it records the versions from which the secondary scope is
 * built. Failures are logged and come back as no data or an empty result.
 */
#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QtConcurrent>

#include <memory>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <QCoroAsyncGenerator>

#include "async/deferred.h"
#include "async/unawaited_task.h"
#include "async/worker_pool.h"
#include "clock/clock.h"
#include "services/feed/catalog_feed.h"
#include "services/feed/first_resource.h"
#include "services/products/shakemap/shakemap_grid_decode.h"
#include "services/products/shakemap/shakemap_records.h"
#include "services/products/shakemap/shakemap_service.h"

Q_LOGGING_CATEGORY(lcShakemap, "varnek.shakemap")

namespace varnek {
namespace {

using ScopeData = std::optional<nlohmann::json>;  // an object, or none
using PendingRead = std::shared_ptr<Deferred<ScopeData>>;

// The update times, in epoch ms, of the products last seen in an event's detail; they form the end
// of its secondary scope.
struct ProductVersions {
    qint64 pager = 0;  // 0 without a PAGER product
    qint64 shake = 0;
};

// Everything a read needs. Reads hold it rather than the service, so a page that closes
// while one runs only drops its result.
struct ShakemapReads {
    ShakemapReads(std::unique_ptr<CatalogFeed> f, Clock& c) : feed(std::move(f)), clock(c) {}

    std::unique_ptr<CatalogFeed> feed;
    // A reference, so the clock must outlive the service and also a read that runs on after it.
    Clock& clock;
    // Set by dispose. The object itself may live on in a running read, so its existence alone does
    // not tell that the service is still open.
    bool disposed = false;
    QHash<QString, PendingRead> pending;       // one read per scope while it runs
    QHash<QString, ProductVersions> versions;  // by event id, written by fetchDetail
};

using Reads = std::shared_ptr<ShakemapReads>;
// What the operations hold: a page that closes lets the feed go as soon as no read runs.
using ReadsRef = std::weak_ptr<ShakemapReads>;

void logUnavailable(const QString& scope, const QString& cause) {
    qCWarning(lcShakemap).noquote() << QStringLiteral("%1: %2").arg(scope, cause);
}

// Reads the first resource of the stream into outcome; holds the feed while the stream runs.
// The listeners resume from the event loop, never inside the feed's own call that ended the
// read, and this read's hold on the feed, perhaps the last, is let go there as well.
QCoro::Task<void> readScope(Reads reads, QString scope, QCoro::AsyncGenerator<FeedResource> stream,
                            PendingRead outcome) {
    // Stays empty in each failing branch below, with cause saying why; the two together decide
    // what is logged and what the listeners get.
    ScopeData data;
    QString cause;
    try {
        FeedResource resource = co_await firstResource(std::move(stream));
        if (resource.isSwitchedOff()) {
            cause = QStringLiteral("switched off");
        } else if (reads->clock.nowMs() >= resource.expiresAt) {
            // The resource is already expired at the very millisecond of expiresAt.
            cause = QStringLiteral("expired");
        } else if (!resource.data || !resource.data->is_object()) {
            cause = QStringLiteral("not an object");
        } else {
            data = std::move(resource.data);
        }
    } catch (const std::exception& error) {
        // The failure ends here as a log text, so the listeners are answered with none rather than
        // an exception.
        cause = QString::fromUtf8(error.what());
    }
    if (!data) {
        logUnavailable(scope, cause);
    }
    // The entry goes before the outcome is settled, so a caller that arrives afterwards starts a
    // new read instead of joining a finished one. Comparing the outcome keeps a read from removing
    // an entry that is not its own; a search, for one, is never in the table.
    const auto shared = reads->pending.constFind(scope);
    if (shared != reads->pending.constEnd() && *shared == outcome) {
        reads->pending.erase(shared);
    }
    outcome->resolve(std::move(data));
    // The lambda does nothing but carry the reference: destroying the queued call is what releases
    // it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(reads)] {}, Qt::QueuedConnection);
}

QCoro::Task<ScopeData> noScopeData() {
    co_return std::nullopt;
}

// The read of a scope, shared with every caller while it runs; none once the service is gone.
// A plain function: the caller waits without holding the feed.
QCoro::Task<ScopeData> sharedRead(const ReadsRef& ref, const QString& scope) {
    // This strong reference ends when the function returns; from then on the running read holds
    // the feed, not the waiting caller.
    const Reads reads = ref.lock();
    if (!reads) {
        return noScopeData();
    }
    if (const auto running = reads->pending.constFind(scope);
        running != reads->pending.constEnd()) {
        return (*running)->wait();
    }
    PendingRead outcome = Deferred<ScopeData>::create();
    // Inserted before the read starts, because a QCoro task runs at once up to its first
    // suspension. Should the read finish within that call, it finds its entry and removes it;
    // inserted afterwards, the entry would stay and later callers would join a read that is over.
    reads->pending.insert(scope, outcome);
    // Dropping the task does not stop it: it runs until the outcome is settled.
    startUnawaited(QStringLiteral("feed shakemap service: read scope"),
                   readScope(reads, scope, reads->feed->resources(scope), outcome));
    return outcome->wait();
}

// A search's own read, never shared.
QCoro::Task<ScopeData> searchRead(const ReadsRef& ref, const ShakemapQuery& query, bool force) {
    const Reads reads = ref.lock();
    if (!reads) {
        return noScopeData();
    }
    // Names the resource to the feed and also stands as the scope in the log. It does not tell
    // searches apart, as the query travels separately as input, so it could not serve as a key for
    // sharing.
    const QString prefix = QStringLiteral("shake.search");
    PendingRead outcome = Deferred<ScopeData>::create();
    startUnawaited(
        QStringLiteral("feed shakemap service: read scope"),
        readScope(reads, prefix, reads->feed->resourcesWithInput(prefix, query.input(), force),
                  outcome));
    return outcome->wait();
}

QString versionText(const QDateTime& time) {
    return QString::number(time.toMSecsSinceEpoch());
}

// The product's update time is part of the scope, so an updated product is read under a new name.
// All four values go into one arg call, which fills the places in a single pass: a "%2" inside an
// id would stay as it is.
QString gridScope(const ShakemapProduct& product, ShakemapMetric metric, ShakemapRes res) {
    return QStringLiteral("shake.grid.%1.%2.%3.%4")
        .arg(product.id, versionText(product.updateTime), key(metric).toString(),
             key(res).toString());
}

QCoro::Task<std::optional<QList<ShakemapEvent>>> searchEvents(ReadsRef ref, ShakemapQuery query,
                                                              bool force) {
    const ScopeData data = co_await searchRead(ref, query, force);
    if (!data) {
        co_return std::nullopt;
    }
    co_return shakemap_records::events(*data);
}

QCoro::Task<std::optional<ShakemapDetail>> readDetail(ReadsRef ref, QString eventId, bool force) {
    QString scope = QStringLiteral("shake.detail.") + eventId;
    // A forced read has a scope of its own, so it does not join an unforced one that is already
    // running.
    if (force) {
        scope += QStringLiteral(".refresh");
    }
    const ScopeData data = co_await sharedRead(ref, scope);
    // Locked only after the wait, since holding it across the co_await would keep the feed alive
    // for a page that has closed.
    const Reads reads = ref.lock();
    if (!data || !reads) {
        co_return std::nullopt;
    }
    const auto event = data->find("event");
    std::optional<ShakemapEvent> read =
        event != data->end() && event->is_object() ? shakemap_records::event(*event) : std::nullopt;
    // The event is required: without it the whole detail is none, whereas either product may be
    // missing.
    if (!read) {
        logUnavailable(scope, QStringLiteral("no readable event"));
        co_return std::nullopt;
    }
    const auto productAt = [&](const char* key) -> std::optional<ShakemapProduct> {
        const auto found = data->find(key);
        return found == data->end() ? std::nullopt : shakemap_records::product(*found, eventId);
    };
    ShakemapDetail detail{std::move(*read), productAt("shakemap"), productAt("pager")};
    // Without a ShakeMap product nothing is recorded, and versions from an earlier detail of the
    // event stay in place. A missing PAGER product is stored as 0.
    if (detail.shakemap) {
        reads->versions.insert(
            eventId,
            ProductVersions{detail.pager ? detail.pager->updateTime.toMSecsSinceEpoch() : 0,
                            detail.shakemap->updateTime.toMSecsSinceEpoch()});
    }
    co_return detail;
}

// Both tests are needed: a running read can keep the state alive after disposal, and the state may
// also be gone altogether.
bool serviceGone(const ReadsRef& ref) {
    const Reads reads = ref.lock();
    return !reads || reads->disposed;
}

QCoro::Task<std::optional<ShakemapGrid>> readGrid(ReadsRef ref, ShakemapProduct product,
                                                  ShakemapMetric metric, ShakemapRes res) {
    // readContours builds the same scope, so a grid and its contours requested together cost one
    // read.
    const QString scope = gridScope(product, metric, res);
    const ScopeData data = co_await sharedRead(ref, scope);
    if (!data || serviceGone(ref)) {
        co_return std::nullopt;
    }
    const auto grid = data->find("grid");
    if (grid == data->end() || !grid->is_object()) {
        logUnavailable(scope, QStringLiteral("no grid object"));
        co_return std::nullopt;
    }
    // Decoded on the worker pool to keep the calling thread free. QtConcurrent::run copies its
    // arguments, so the worker has its own JSON and does not reach into data.
    ShakemapGridDecode decoded =
        co_await QtConcurrent::run(&worker::pool(), decodeShakemapGrid, metric, *grid);
    // Asked again because the service may have been disposed while the worker was decoding.
    if (serviceGone(ref)) {
        co_return std::nullopt;
    }
    if (!decoded.grid) {
        logUnavailable(scope, decoded.failure);
    }
    // The move is spelled out because a member of a local variable, unlike the variable itself, is
    // not moved implicitly on return.
    co_return std::move(decoded.grid);
}

QCoro::Task<QList<ShakemapContour>> readContours(ReadsRef ref, ShakemapProduct product,
                                                 ShakemapMetric metric, ShakemapRes res) {
    const ScopeData data = co_await sharedRead(ref, gridScope(product, metric, res));
    // The contour list has no separate failure value: an unavailable read looks like a map without
    // contours, and the cause is in the log.
    if (!data) {
        co_return QList<ShakemapContour>{};
    }
    co_return shakemap_records::contours(*data);
}

// The shared read of an event's secondary blocks; none, without reading, before its detail.
QCoro::Task<ScopeData> readSecondary(ReadsRef ref, QString eventId) {
    QString scope;
    // The lock lasts for this block alone and is released before the wait below. If the service is
    // gone, no scope is built and sharedRead answers none from the same dead reference.
    if (const Reads reads = ref.lock()) {
        const auto versions = reads->versions.constFind(eventId);
        if (versions == reads->versions.constEnd()) {
            logUnavailable(QStringLiteral("shake.secondary.") + eventId,
                           QStringLiteral("no detail read for the event"));
            co_return std::nullopt;
        }
        // With a ShakeMap time of 1700000000000 and no PAGER product, the scope ends in
        // ".1700000000000.0".
        scope =
            QStringLiteral("shake.secondary.%1.%2.%3")
                .arg(eventId, QString::number(versions->shake), QString::number(versions->pager));
    }
    co_return co_await sharedRead(ref, scope);
}

// Stations, PAGER, info and rupture come from one secondary scope, so calls that overlap share a
// single read, and each picks its own part. The product's id is looked up among the recorded
// versions, so it must equal the event id given to fetchDetail.
QCoro::Task<std::optional<QList<ShakemapStation>>> readStations(ReadsRef ref,
                                                                ShakemapProduct product) {
    const ScopeData data = co_await readSecondary(ref, product.id);
    co_return data ? shakemap_records::stations(*data) : std::nullopt;
}

QCoro::Task<std::optional<ShakemapPager>> readPager(ReadsRef ref,
                                                    std::optional<ShakemapProduct> product) {
    // An event without a PAGER product is a normal case: none is answered without a read or a log
    // line.
    if (!product) {
        co_return std::nullopt;
    }
    const ScopeData data = co_await readSecondary(ref, product->id);
    co_return data ? shakemap_records::pager(*data) : std::nullopt;
}

QCoro::Task<ShakemapInfo> readInfo(ReadsRef ref, ShakemapProduct product) {
    const ScopeData data = co_await readSecondary(ref, product.id);
    // A failed read gives a default ShakemapInfo, which the caller cannot tell from the result
    // type; readRupture does likewise.
    co_return data ? shakemap_records::info(*data) : ShakemapInfo{};
}

QCoro::Task<ShakemapRupture> readRupture(ReadsRef ref, ShakemapProduct product) {
    const ScopeData data = co_await readSecondary(ref, product.id);
    co_return data ? shakemap_records::rupture(*data) : ShakemapRupture{};
}

// Needs neither feed nor state, so it works from the grid alone and is not affected by disposal.
// The job is built on the calling thread and only the rendering runs on the pool.
QCoro::Task<ShakemapRaster> drawRaster(ShakemapGrid grid) {
    ShakemapRaster raster = co_await QtConcurrent::run(&worker::pool(), renderShakemapRaster,
                                                       ShakemapRasterJob::fromGrid(grid));
    co_return raster;
}

// Each operation hands m_reads to a free coroutine as a weak reference and moves the other
// arguments into its frame, so a task still waiting after the service is destroyed does not touch
// the service object.
class FeedShakemapService final : public ShakemapService {
public:
    FeedShakemapService(std::unique_ptr<CatalogFeed> feed, Clock& clock)
        : m_reads(std::make_shared<ShakemapReads>(std::move(feed), clock)) {}
    // Disposes again even after an explicit dispose, so the feed can receive the call twice.
    ~FeedShakemapService() override { dispose(); }
    FeedShakemapService(const FeedShakemapService&) = delete;
    FeedShakemapService& operator=(const FeedShakemapService&) = delete;

    QCoro::Task<std::optional<QList<ShakemapEvent>>> search(ShakemapQuery query,
                                                            bool force) override {
        return searchEvents(m_reads, std::move(query), force);
    }
    QCoro::Task<std::optional<ShakemapDetail>> fetchDetail(QString eventId, bool force) override {
        return readDetail(m_reads, std::move(eventId), force);
    }
    QCoro::Task<std::optional<ShakemapGrid>> fetchGrid(ShakemapProduct product,
                                                       ShakemapMetric metric,
                                                       ShakemapRes res) override {
        return readGrid(m_reads, std::move(product), metric, res);
    }
    QCoro::Task<QList<ShakemapContour>> fetchContours(ShakemapProduct product,
                                                      ShakemapMetric metric,
                                                      ShakemapRes res) override {
        return readContours(m_reads, std::move(product), metric, res);
    }
    QCoro::Task<std::optional<QList<ShakemapStation>>> fetchStations(
        ShakemapProduct product) override {
        return readStations(m_reads, std::move(product));
    }
    QCoro::Task<std::optional<ShakemapPager>> fetchPager(
        std::optional<ShakemapProduct> pagerProduct) override {
        return readPager(m_reads, std::move(pagerProduct));
    }
    QCoro::Task<ShakemapInfo> fetchInfo(ShakemapProduct product) override {
        return readInfo(m_reads, std::move(product));
    }
    QCoro::Task<ShakemapRupture> fetchRupture(ShakemapProduct product) override {
        return readRupture(m_reads, std::move(product));
    }
    QCoro::Task<ShakemapRaster> renderRaster(ShakemapGrid grid) override {
        return drawRaster(std::move(grid));
    }
    void dispose() override {
        // Set before the feed is disposed, so code that runs as a result of the disposal already
        // sees the service as gone.
        m_reads->disposed = true;
        m_reads->feed->dispose();
    }

private:
    // The one lasting strong reference; the others belong to running reads or to short locks.
    Reads m_reads;
};

}  // namespace

std::unique_ptr<ShakemapService> makeFeedShakemapService(std::unique_ptr<CatalogFeed> feed,
                                                         Clock& clock) {
    return std::make_unique<FeedShakemapService>(std::move(feed), clock);
}

}  // namespace varnek
