/*
 * Keeps the latest outcome of a limited number of tile places and judges from it whether a view is
 * blank. A list holds the outcomes by last change and a hash holds an iterator to each, so entries
 * must enter and leave both together. std::list keeps the other iterators valid meanwhile.
 */
#include "map/layers/basemap/street_basemap_status.h"

#include "map/kit/tiles/tile_layer.h"

namespace varnek {

bool StreetBasemapStatus::record(const std::shared_ptr<const TileLayerTile>& tile) {
    const TileCoordinates key = tile->coordinates().wrapped();
    const bool ok = tile->isReady() && !tile->loadError();
    const auto loaded = m_loaded.constFind(key);
    const bool same = loaded != m_loaded.constEnd() && loaded.value().lock() == tile;
    if (ok) {
        m_loaded.insert(key, tile);
    } else if (same) {
        m_loaded.remove(key);
    }
    if (!ok && !tile->loadError()) {
        return false;  // still loading
    }
    // A loaded place is not turned into a failed one, and the same tile reported twice changes
    // nothing; a different tile loaded there does count.
    if (statusOf(key) == true && (!ok || same)) {
        return false;
    }
    erase(key);
    m_order.emplace_back(key, ok);
    m_index.insert(key, std::prev(m_order.end()));
    if (size() > kMaxRecords) {
        // Copied, because erase() destroys the node that holds it.
        const TileCoordinates oldest = m_order.front().first;
        erase(oldest);
        m_loaded.remove(oldest);
    }
    return true;
}

bool StreetBasemapStatus::failed(const TileRange& range) const {
    if (range.isEmpty()) {
        return false;
    }
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int j = 0; j < range.columns(); ++j) {
            const TileCoordinates tile =
                TileCoordinates{range.firstColumn + j, row, range.z}.wrapped();
            // An unknown place also differs from false, so five failed tiles and one still loading
            // are not a failed view.
            if (statusOf(tile) != false) {
                return false;
            }
        }
    }
    for (const std::weak_ptr<const TileLayerTile>& weak : m_loaded) {
        const std::shared_ptr<const TileLayerTile> tile = weak.lock();
        if (tile && tile->isReady() && tile->coordinates().z != range.z &&
            tile_range::overlaps(range, tile->coordinates())) {
            return false;
        }
    }
    return true;
}

void StreetBasemapStatus::forgetFailures() {
    for (auto it = m_order.begin(); it != m_order.end();) {
        if (!it->second) {
            m_index.remove(it->first);
            it = m_order.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<bool> StreetBasemapStatus::statusOf(const TileCoordinates& tile) const {
    const auto found = m_index.constFind(tile);
    return found == m_index.constEnd() ? std::nullopt : std::optional<bool>(found.value()->second);
}

void StreetBasemapStatus::erase(const TileCoordinates& tile) {
    const auto found = m_index.constFind(tile);
    if (found != m_index.constEnd()) {
        // The list goes first, as its iterator is read from the index entry.
        m_order.erase(found.value());
        m_index.erase(found);
    }
}

}  // namespace varnek
