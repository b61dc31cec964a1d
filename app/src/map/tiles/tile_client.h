#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "async/deferred.h"
#include "endpoints/tile_hosts.h"
#include "map/tiles/tile_disk_cache.h"
#include "map/tiles/tile_sources.h"

namespace varnek {

class Clock;
class HttpClient;

// Fetches tile images for the map layers through one HTTP client and a disk
// cache. Every caller of one URL shares one fetch; at most kMaxActiveJobs
// fetches run at once and the rest wait their turn in order. Fresh tiles come
// from disk without a request, expired ones are revalidated, and a street tile
// stays usable offline up to 30 days after it expired. Failures never reach the
// caller: they end as the stale street copy or as no bytes.
class TileClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxActiveJobs = 8;
    // Sent with every tile request.
    static constexpr auto kUserAgent = "DovranRazaze/2";

    TileClient(Clock& clock, std::unique_ptr<HttpClient> http, TileHosts hosts, QString cacheFolder,
               QObject* parent = nullptr);
    ~TileClient() override;

    // The tile's bytes, or none; none at once when closed or the tile has no URL.
    QCoro::Task<std::optional<QByteArray>> image(QString sourceId, TileCoordinates tile);
    // Deletes the URL's cache file, for bytes that turned out not to decode.
    void discard(const QString& url);
    // Closes the client: later calls answer none, queued fetches end with none
    // and those under way are cut off.
    void dispose();

    const TileHosts& hosts() const { return m_hosts; }
    const QString& cacheFolder() const { return m_cache.folder(); }
    int activeJobs() const { return m_active; }
    int queuedJobs() const { return int(m_queue.size()); }

private:
    using PendingTile = Deferred<std::optional<QByteArray>>;
    struct Job {
        QString url;
        std::shared_ptr<PendingTile> result;
    };
    struct Exchange;

    void drain();
    QCoro::Task<void> run(Job job);
    QCoro::Task<std::optional<QByteArray>> readOrFetch(QString url);
    QCoro::Task<std::optional<QByteArray>> exchange(QString url,
                                                    std::optional<TileCacheEntry> entry,
                                                    std::optional<QByteArray> stale);
    QCoro::Task<void> store(QString url, std::map<QString, QString> headers,
                            std::optional<TileCacheEntry> entry, QByteArray bytes);
    bool isStreetUrl(const QString& url) const;

    Clock& m_clock;
    std::unique_ptr<HttpClient> m_http;
    TileHosts m_hosts;
    TileDiskCache m_cache;
    QHash<QString, std::shared_ptr<PendingTile>> m_inFlight;
    std::deque<Job> m_queue;
    int m_active = 0;
    bool m_closed = false;
    qint64 m_writes = 0;
    // Parent of one scope object per exchange under way: deleting a scope aborts its request.
    QObject m_exchanges;
};

}  // namespace varnek
