#pragma once

#include "map/kit/render/map_tile.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <list>
#include <memory>

namespace varnek {

// Raster tiles of cached layers: a least-recently-used store bounded in bytes,
// and the worker jobs that fill it. Lives on the UI thread; only the jobs run
// elsewhere, each on its own immutable inputs.
class MapTileCache : public QObject {
    Q_OBJECT
public:
    using Job = std::function<MapTile()>;

    explicit MapTileCache(qint64 byteBudget = 192ll * 1024 * 1024, QObject* parent = nullptr);
    ~MapTileCache() override;

    // The tile, marked as most recently used; null when absent.
    std::shared_ptr<const MapTile> find(const MapTileKey& key);
    void insert(const MapTileKey& key, MapTile tile);

    // Rasterises on the calling thread and stores the result.
    std::shared_ptr<const MapTile> rasteriseNow(const MapTileKey& key, const Job& job);
    // Queues the job on a worker unless the tile is stored or already queued.
    void request(const MapTileKey& key, Job job);
    // Drops queued jobs whose tiles are no longer wanted.
    void keepOnlyRequests(const QSet<MapTileKey>& wanted);

    int pendingCount() const { return static_cast<int>(m_pending.size()); }
    // The bytes of the tiles' pixels.
    qint64 bytes() const { return m_bytes; }
    // Bounds how much of the map the tiles hold, in the bytes they would take
    // had each kept all its pixels: a tile of one colour, which keeps one,
    // counts for as much of the budget as any other.
    qint64 byteBudget() const { return m_byteBudget; }
    // Drops the least recently used tiles past the new budget.
    void setByteBudget(qint64 byteBudget);
    // Drops the tiles of every other zoom and pixel ratio.
    void keepOnlyGrid(qint64 zoomKey, int ratioKey);
    // Tiles rasterised so far, on workers and on the calling thread.
    int rasterisedCount() const { return m_rasterised->load(); }

Q_SIGNALS:
    // A worker tile arrived; views repaint.
    void tileReady();

private:
    struct Entry {
        MapTileKey key;
        std::shared_ptr<const MapTile> tile;
    };

    // Takes a tile that leaves the store off its counts.
    void forget(const MapTile& tile);
    void evictOverBudget();

    qint64 m_byteBudget;
    qint64 m_bytes = 0;
    qint64 m_wholeBytes = 0;  // of the tiles had they kept all their pixels
    std::list<Entry> m_lru;   // most recent first
    QHash<MapTileKey, std::list<Entry>::iterator> m_index;
    struct Pending {
        QFuture<MapTile> future;
        quint64 id = 0;
    };
    QHash<MapTileKey, Pending> m_pending;
    quint64 m_nextRequestId = 0;
    // Shared with the jobs, which may finish after a cancel.
    std::shared_ptr<std::atomic<int>> m_rasterised;
    QThreadPool m_pool;
};

}  // namespace varnek
