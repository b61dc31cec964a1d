#pragma once

#include <QHash>

#include <list>
#include <memory>
#include <optional>

#include "map/kit/tiles/tile_coordinates.h"
#include "map/kit/tiles/tile_range.h"

namespace varnek {

class TileLayerTile;

// Which street tiles loaded and which failed, newest change last, and the
// tiles that last loaded at each place (held weakly: the layer owns them).
class StreetBasemapStatus {
public:
    static constexpr int kMaxRecords = 1'024;

    // Notes a tile the layer built or whose load ended; true when the record
    // changed, so the view must look again.
    bool record(const std::shared_ptr<const TileLayerTile>& tile);
    // True when every tile of the range failed and no tile of another zoom
    // still shows part of it.
    bool failed(const TileRange& range) const;
    // Forgets every failure, so a retry starts from nothing.
    void forgetFailures();

    // True loaded, false failed, none unknown.
    std::optional<bool> statusOf(const TileCoordinates& tile) const;
    int size() const { return static_cast<int>(m_order.size()); }

private:
    using Entry = std::pair<TileCoordinates, bool>;

    void erase(const TileCoordinates& tile);

    std::list<Entry> m_order;  // oldest change first
    QHash<TileCoordinates, std::list<Entry>::iterator> m_index;
    QHash<TileCoordinates, std::weak_ptr<const TileLayerTile>> m_loaded;
};

}  // namespace varnek
