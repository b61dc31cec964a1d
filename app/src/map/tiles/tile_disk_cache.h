#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <optional>

#include "map/tiles/tile_cache_file.h"

namespace varnek {

// The tile cache folder behind one worker thread: every read, write, delete
// and pruning run leaves the UI thread, and they run and answer in the order
// they were asked, so a read never overtakes the write before it.
class TileDiskCache {
public:
    explicit TileDiskCache(QString folder);
    // Waits until every operation asked has run.
    ~TileDiskCache();
    TileDiskCache(const TileDiskCache&) = delete;
    TileDiskCache& operator=(const TileDiskCache&) = delete;

    const QString& folder() const { return m_folder; }
    // The cache file of a tile URL.
    QString pathOf(const QString& url) const;

    QFuture<std::optional<TileCacheEntry>> read(const QString& url);
    // True when the entry is in place.
    QFuture<bool> write(const QString& url, TileCacheEntry entry);
    QFuture<void> remove(const QString& url);
    QFuture<void> prune();

private:
    QString m_folder;
    QThreadPool m_worker;
};

}  // namespace varnek
