/*
 * Keeps rasterised tiles in a list ordered by last use, with a hash index into it, and makes
 * missing ones on the calling thread or on two workers. A requested tile comes back through a
 * future watcher, which inserts it and emits tileReady. List, index and byte counts have no lock:
 * the worker lambda only runs the job and raises an atomic counter.
 */
#include "map/kit/render/map_tile_cache.h"

#include "async/worker_pool.h"
#include "map/kit/render/map_log.h"
#include "map/kit/render/raster_buffers.h"
#include "platform/background_thread.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace varnek {
namespace {

constexpr int kWorkerThreads = 2;

}  // namespace

MapTileCache::MapTileCache(qint64 byteBudget, QObject* parent)
    : QObject(parent),
      m_byteBudget(byteBudget),
      m_rasterised(std::make_shared<std::atomic<int>>(0)) {
    m_pool.setMaxThreadCount(kWorkerThreads);
    worker::keepThreads(m_pool);
}

MapTileCache::~MapTileCache() {
    for (Pending& pending : m_pending) {
        pending.future.cancel();
    }
    // Cancelling keeps queued jobs from starting but cannot stop a running one, so this waits for
    // those to end.
    m_pool.waitForDone();
    // A map that goes makes no more tiles: the buffers of its tiles go back to the system.
    m_index.clear();
    m_lru.clear();
    RasterBuffers::shared().releaseKept();
}

std::shared_ptr<const MapTile> MapTileCache::find(const MapTileKey& key) {
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) {
        return nullptr;
    }
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    m_lru.splice(m_lru.begin(), m_lru, found.value());
    return found.value()->tile;
}

void MapTileCache::insert(const MapTileKey& key, MapTile tile) {
    const auto found = m_index.find(key);
    if (found != m_index.end()) {
        forget(*found.value()->tile);
        m_lru.erase(found.value());
        m_index.erase(found);
    }
    // Both sizes are read before the tile is moved away. A solid tile covering 256 x 256 pixels at
    // 32 bits adds 4 bytes here but 262144 to m_wholeBytes, the total that eviction goes by.
    m_bytes += tile.image.sizeInBytes();
    m_wholeBytes += tile.wholeBytes();
    m_lru.push_front({key, std::make_shared<const MapTile>(std::move(tile))});
    m_index.insert(key, m_lru.begin());
    evictOverBudget();
}

void MapTileCache::setByteBudget(qint64 byteBudget) {
    m_byteBudget = byteBudget;
    evictOverBudget();
}

void MapTileCache::keepOnlyGrid(qint64 zoomKey, int ratioKey) {
    for (auto entry = m_lru.begin(); entry != m_lru.end();) {
        if (entry->key.zoomKey == zoomKey && entry->key.ratioKey == ratioKey) {
            ++entry;
            continue;
        }
        forget(*entry->tile);
        m_index.remove(entry->key);
        entry = m_lru.erase(entry);
    }
}

void MapTileCache::forget(const MapTile& tile) {
    m_bytes -= tile.image.sizeInBytes();
    m_wholeBytes -= tile.wholeBytes();
}

void MapTileCache::evictOverBudget() {
    // The newest tile stays even when it alone exceeds the budget: it is on screen.
    int evicted = 0;
    while (m_wholeBytes > m_byteBudget && m_lru.size() > 1) {
        const Entry& oldest = m_lru.back();
        forget(*oldest.tile);
        // The key lives in the list node, so the index entry must go before the node does.
        m_index.remove(oldest.key);
        m_lru.pop_back();
        ++evicted;
    }
    if (evicted > 0) {
        qCDebug(lcMap) << "tile cache dropped" << evicted << "tiles; now" << m_bytes << "bytes in"
                       << m_lru.size() << "tiles";
    }
}

std::shared_ptr<const MapTile> MapTileCache::rasteriseNow(const MapTileKey& key, const Job& job) {
    insert(key, job());
    ++*m_rasterised;
    // Cannot miss: the tile was just inserted, and eviction spares the newest.
    return find(key);
}

void MapTileCache::request(const MapTileKey& key, Job job) {
    const auto pending = m_pending.constFind(key);
    if (m_index.contains(key) ||
        (pending != m_pending.constEnd() && !pending->future.isCanceled())) {
        return;
    }
    std::shared_ptr<std::atomic<int>> counter = m_rasterised;
    QFuture<MapTile> future = QtConcurrent::run(&m_pool, [job = std::move(job), counter] {
        // The old tiles stand in meanwhile, so the frame goes first.
        background_thread::yieldToUiThread();
        MapTile tile = job();
        ++*counter;
        return tile;
    });
    // Tells apart two requests for one key: if 5 is cancelled and 6 replaces it, the end of 5
    // leaves the entry of 6 alone.
    const quint64 id = ++m_nextRequestId;
    m_pending.insert(key, {future, id});
    auto* watcher = new QFutureWatcher<MapTile>(this);
    connect(watcher, &QFutureWatcher<MapTile>::finished, this, [this, watcher, key, id] {
        watcher->deleteLater();
        const QFuture<MapTile> done = watcher->future();
        // A cancelled request may have been asked again meanwhile; that one stays.
        const auto current = m_pending.constFind(key);
        if (current != m_pending.constEnd() && current->id == id) {
            m_pending.remove(key);
        }
        if (done.isCanceled() || done.resultCount() == 0) {
            return;
        }
        insert(key, done.result());
        Q_EMIT tileReady();
    });
    // Set after connecting, so that a job already done still reports its end.
    watcher->setFuture(future);
}

void MapTileCache::keepOnlyRequests(const QSet<MapTileKey>& wanted) {
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (!wanted.contains(it.key())) {
            // The entry stays until its watcher finishes; meanwhile request() treats a cancelled
            // entry as absent and may queue the key again.
            it->future.cancel();
        }
    }
}

}  // namespace varnek
