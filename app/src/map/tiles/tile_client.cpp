/*
 * Serves tile images from the disk cache or over HTTP, with one job per URL at a time. image()
 * joins a running job or queues a new one; drain() starts queued jobs up to a limit, and run()
 * carries one through readOrFetch(), exchange() and store(), then calls drain() again. m_inFlight,
 * m_queue and m_active are the shared state behind this. The client may be destroyed during a
 * co_await, so the coroutines check an AliveGuard before touching members again. dispose() closes
 * the client for good: later calls to image() get nothing.
 */
#include "map/tiles/tile_client.h"

#include <QUrl>

#include <qcoro/qcorofuture.h>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "map/tiles/tile_response_rules.h"
#include "net/http_client.h"

namespace varnek {

namespace {

// A whole exchange, body included, is abandoned after this long.
constexpr qint64 kExchangeTimeoutMs = 9'000;
// How long after expiry a street tile still serves when its host fails.
constexpr qint64 kStaleStreetMs = 2'592'000'000;  // 30 days
// Pruning runs on the first write and then on every this many.
constexpr qint64 kWritesPerPrune = 64;

}  // namespace

// The abort handle of one exchange and the timer that pulls it: deleting the
// scope aborts the request wherever it stands.
struct TileClient::Exchange {
    // A QPointer becomes null when the timer or dispose() deletes the object first, so the delete
    // in the destructor then does nothing.
    QPointer<QObject> scope;
    std::unique_ptr<ClockTimer> timer;

    Exchange(QObject& exchanges, Clock& clock)
        : scope(new QObject(&exchanges)), timer(clock.createTimer()) {
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &ClockTimer::timeout, scope,
                         [target = scope] { delete target; });
        timer->start(kExchangeTimeoutMs);
    }
    ~Exchange() {
        timer->stop();
        delete scope;
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
};

TileClient::TileClient(Clock& clock, std::unique_ptr<HttpClient> http, TileHosts hosts,
                       QString cacheFolder, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_http(std::move(http)),
      m_hosts(std::move(hosts)),
      m_cache(std::move(cacheFolder)) {}

TileClient::~TileClient() {
    dispose();
}

QCoro::Task<std::optional<QByteArray>> TileClient::image(QString sourceId, TileCoordinates tile) {
    if (m_closed) {
        co_return std::nullopt;
    }
    const std::optional<QString> url = tile_sources::tileUpstream(m_hosts, sourceId, tile);
    if (!url) {
        co_return std::nullopt;
    }
    // A URL not in the map gives a null pointer. Otherwise the caller shares the download already
    // under way.
    std::shared_ptr<PendingTile> pending = m_inFlight.value(*url);
    if (!pending) {
        pending = PendingTile::create();
        // Entered before drain(), because the job may start at once and run() expects to find its
        // entry there.
        m_inFlight.insert(*url, pending);
        m_queue.push_back(Job{.url = *url, .result = pending});
        drain();
    }
    co_return co_await pending->wait();
}

// Removes only the file on disk. A job already under way for this URL goes on and may write it
// anew.
void TileClient::discard(const QString& url) {
    m_cache.remove(url);
}

void TileClient::dispose() {
    if (m_closed) {
        return;
    }
    // Set first, so that the drain() below answers queued jobs with nothing instead of starting
    // them, and callers resumed by the aborts cannot queue new ones.
    m_closed = true;
    m_http->close();
    // Deleting the scopes aborts the running exchanges, each of which then ends through its catch
    // block.
    qDeleteAll(m_exchanges.children());
    drain();
}

void TileClient::drain() {
    while (m_active < kMaxActiveJobs && !m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_closed) {
            m_inFlight.remove(job.url);
            job.result->resolve(std::nullopt);
            continue;
        }
        // Counted before run() starts, since run() takes the count down again and may finish
        // early.
        ++m_active;
        startUnawaited(QStringLiteral("tile client: run"), run(std::move(job)));
    }
}

QCoro::Task<void> TileClient::run(Job job) {
    const AliveGuard alive(this);
    const std::optional<QByteArray> bytes = co_await readOrFetch(job.url);
    if (alive) {
        // Removes the entry only if it is still this job's, so a newer job for the same URL would
        // keep its own.
        if (m_inFlight.value(job.url) == job.result) {
            m_inFlight.remove(job.url);
        }
        --m_active;
    }
    // Resolved after the bookkeeping, because a resumed caller may ask for the same URL again and
    // must not join a finished job. It may also destroy the client, hence the second check of
    // alive below.
    job.result->resolve(bytes);
    if (alive) {
        drain();
    }
}

QCoro::Task<std::optional<QByteArray>> TileClient::readOrFetch(QString url) {
    const AliveGuard alive(this);
    const std::optional<TileCacheEntry> entry = co_await m_cache.read(url);
    if (!alive) {
        co_return std::nullopt;
    }
    const qint64 now = m_clock.nowMs();
    if (entry && now < entry->expiresAt) {
        co_return entry->bytes;
    }
    std::optional<QByteArray> stale;
    // An entry too old to serve is still passed on to exchange() for its validators; only the
    // fallback bytes are withheld. A street tile that expired 29 days ago can stand in for a
    // failed download, one of 30 days cannot.
    if (entry && isStreetUrl(url) && now - entry->expiresAt < kStaleStreetMs) {
        stale = entry->bytes;
    }
    co_return co_await exchange(std::move(url), entry, std::move(stale));
}

QCoro::Task<std::optional<QByteArray>> TileClient::exchange(QString url,
                                                            std::optional<TileCacheEntry> cached,
                                                            std::optional<QByteArray> stale) {
    const AliveGuard alive(this);
    // Lives until the coroutine ends, so the time limit also covers reading the body and storing
    // the tile.
    const Exchange abortable(m_exchanges, m_clock);
    PreparedRequest request{
        .method = "GET",
        .url = QUrl(url),
        .headers = {{"User-Agent", kUserAgent}, {"Accept", "image/png,image/jpeg,image/webp"}},
        .body = {}};
    if (cached && cached->etag) {
        request.headers.append(qMakePair(QByteArray("If-None-Match"), cached->etag->toLatin1()));
    }
    if (cached && cached->modified) {
        request.headers.append(
            qMakePair(QByteArray("If-Modified-Since"), cached->modified->toLatin1()));
    }
    try {
        StreamedResponse response = co_await m_http->send(std::move(request), abortable.scope);
        QByteArray bytes;
        // A 304 makes sense only with an entry to confirm; without one it falls to the last
        // branch. The body is read to its end, and a failure on the way still ends in the catch
        // block.
        if (response.statusCode == 304 && cached) {
            while (co_await response.body->next()) {
            }
            bytes = cached->bytes;
        } else if (response.statusCode == 200 &&
                   (!response.contentLength ||
                    *response.contentLength <= tile_response_rules::kMaxTileBytes)) {
            while (const std::optional<QByteArray> chunk = co_await response.body->next()) {
                // Checked for each chunk as well, since the length may be missing from the
                // response or not match the body.
                if (bytes.size() + chunk->size() > tile_response_rules::kMaxTileBytes) {
                    response.body->cancel();
                    co_return stale;
                }
                bytes += *chunk;
            }
            if (!tile_response_rules::isImage(bytes)) {
                co_return stale;
            }
        } else {
            response.body->cancel();
            co_return stale;
        }
        // The caller still gets the tile when the client is gone; only storing, which needs the
        // members, is skipped.
        if (!alive) {
            co_return bytes;
        }
        co_await store(url, response.headers, cached, bytes);
        co_return bytes;
    } catch (const std::exception&) {
        // Connection failures, time-outs and aborts all end the same way.
        co_return stale;
    }
}

QCoro::Task<void> TileClient::store(QString url, std::map<QString, QString> headers,
                                    std::optional<TileCacheEntry> entry, QByteArray bytes) {
    if (tile_response_rules::forbidsStoring(headers)) {
        // The older entry goes too, or it would be served again although the host now forbids
        // keeping the tile.
        if (entry) {
            co_await m_cache.remove(url);
        }
        co_return;
    }
    // A header missing from the response falls back to the cached value, so a 304 without an ETag
    // does not lose the validator. The lookup is case-sensitive: keys must be in lower case.
    const auto headerOr = [&](const char* name, const std::optional<QString>& fallback) {
        const auto found = headers.find(QString::fromLatin1(name));
        return found == headers.end() ? fallback : std::optional<QString>(found->second);
    };
    TileCacheEntry fresh{
        .bytes = std::move(bytes),
        .etag = headerOr("etag", entry ? entry->etag : std::nullopt),
        .expiresAt = tile_response_rules::expiry(headers, m_clock.nowMs(), isStreetUrl(url)),
        .modified = headerOr("last-modified", entry ? entry->modified : std::nullopt),
    };
    const AliveGuard alive(this);
    const bool written = co_await m_cache.write(url, std::move(fresh));
    // The counter is raised after the test, so pruning follows successful writes 1, 65, 129 and so
    // on. Failed writes do not count.
    if (alive && written && m_writes++ % kWritesPerPrune == 0) {
        m_cache.prune();
    }
}

bool TileClient::isStreetUrl(const QString& url) const {
    // The authority includes a port, so the configured host must name it when the URLs do. The
    // first test keeps an unset host from matching a URL without an authority.
    return !m_hosts.street.isEmpty() && QUrl(url).authority() == m_hosts.street;
}

}  // namespace varnek
