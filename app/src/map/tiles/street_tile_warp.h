#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>

#include <array>
#include <optional>
#include <vector>

#include "map/tiles/coverage_ring.h"
#include "map/tiles/tile_sources.h"

namespace varnek {

// The box of a tile in degrees.
struct TileBox {
    double west = 0;
    double east = 0;
    double south = 0;
    double north = 0;
};

// The 9 x 9 points of a street tile, row-major: each one's place in the output
// tile and the world pixel (at the tile's zoom) where the street service drew
// its content.
struct StreetTileMesh {
    static constexpr int kSide = 9;
    static constexpr int kStep = 32;

    std::array<QPointF, kSide * kSide> source{};
    // The service tiles the sources fall in, first and last column and row (not wrapped).
    QPoint firstTile;
    QPoint lastTile;
};

namespace street_tile_warp {

// The WGS-84 to GCJ-02 offset of one point, (longitude, latitude) in degrees.
QPointF gcj02(double longitude, double latitude);
// The tile's box in degrees (x taken on the world copy 0..2^z-1).
TileBox boxOf(TileCoordinates tile);
// True when the tile touches the box where the offset can apply at all.
bool inCoarseBox(const TileBox& box);
// The mesh of a tile against the rings touching it; none when no mesh point is shifted.
std::optional<StreetTileMesh> meshFor(TileCoordinates tile,
                                      const std::vector<const CoverageRing*>& rings);
// The 256 x 256 output tile: the service tiles drawn side by side from
// firstTile on (missing ones transparent), sampled through the mesh's triangles.
QImage warp(const StreetTileMesh& mesh, const std::vector<std::optional<QImage>>& serviceTiles);

}  // namespace street_tile_warp

}  // namespace varnek
