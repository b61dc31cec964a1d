#pragma once

namespace varnek {

class MapCamera;

// The tiles of one zoom that cover a camera's view. Columns are not wrapped:
// a view across the antimeridian runs past the world's last column; rows stay
// inside the world.
struct TileCoordinates;

struct TileRange {
    int z = 0;
    int firstColumn = 0;
    int lastColumn = -1;
    int firstRow = 0;
    int lastRow = -1;

    // Distinct columns: a view wider than the world holds each one once.
    int columns() const;
    bool isEmpty() const { return columns() < 1 || lastRow < firstRow; }

    friend bool operator==(const TileRange&, const TileRange&) = default;
};

namespace tile_range {

inline constexpr int kTileSize = 256;

TileRange visible(const MapCamera& camera, int z);
// True when a tile of another zoom shows part of the range, also across the
// seam of the world into its first columns.
bool overlaps(const TileRange& range, const TileCoordinates& other);
// Rounds halves away from zero, then clamps to the native zooms.
int nativeZoom(double zoom, int minNative, int maxNative);

}  // namespace tile_range

}  // namespace varnek
