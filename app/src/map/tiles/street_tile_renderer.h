#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "map/tiles/coverage_ring.h"
#include "map/tiles/tile_sources.h"

namespace varnek {

// Renders street basemap tiles in WGS-84 positions: where the street service
// draws in GCJ-02 positions, its tiles are warped back onto the true ones;
// everywhere else its tile is returned as it is. The warping runs on a worker.
class StreetTileRenderer {
public:
    // Fetches and decodes one service tile; none when it cannot.
    using TileDecoder = std::function<QCoro::Task<std::optional<QImage>>(TileCoordinates)>;
    // Reads the coverage rings; runs on a worker, once per renderer.
    using CoverageLoader = std::function<std::optional<std::vector<CoverageRing>>()>;

    explicit StreetTileRenderer(CoverageLoader loader = coverage_ring::loadShipped);

    QCoro::Task<std::optional<QImage>> render(TileCoordinates tile, TileDecoder decoder);

private:
    struct Coverage;
    // Outlives the renderer while a render that began with it is under way.
    std::shared_ptr<Coverage> m_coverage;
};

}  // namespace varnek
