/*
 * Runs the tile file operations on a pool of its own and answers each with a future. Each task
 * captures its path or folder by value, worked out on the calling thread, so no task touches the
 * cache object while it runs.
 */
#include "map/tiles/tile_disk_cache.h"

#include <QtConcurrent/QtConcurrentRun>

#include "async/worker_pool.h"
#include "config/data_dir.h"

namespace varnek {

TileDiskCache::TileDiskCache(QString folder) : m_folder(std::move(folder)) {
    // The order of operations rests on this limit: with a second thread, a read could run beside
    // the write asked just before it.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("tile-disk-cache"));
    worker::keepThreads(m_worker);
}

TileDiskCache::~TileDiskCache() {
    // Queued operations still run: dropping them would leave their futures unfinished.
    m_worker.waitForDone();
}

QString TileDiskCache::pathOf(const QString& url) const {
    return DataDir::join(m_folder, tile_cache_file::fileName(url));
}

QFuture<std::optional<TileCacheEntry>> TileDiskCache::read(const QString& url) {
    return QtConcurrent::run(&m_worker,
                             [path = pathOf(url)] { return tile_cache_file::read(path); });
}

QFuture<bool> TileDiskCache::write(const QString& url, TileCacheEntry entry) {
    return QtConcurrent::run(&m_worker, [path = pathOf(url), entry = std::move(entry)] {
        return tile_cache_file::write(path, entry);
    });
}

QFuture<void> TileDiskCache::remove(const QString& url) {
    return QtConcurrent::run(&m_worker, [path = pathOf(url)] { tile_cache_file::remove(path); });
}

QFuture<void> TileDiskCache::prune() {
    return QtConcurrent::run(&m_worker, [folder = m_folder] { tile_cache_file::prune(folder); });
}

}  // namespace varnek
