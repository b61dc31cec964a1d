#pragma once

#include <QHashFunctions>

namespace varnek {

// A slippy-map tile: x and y count 256-pixel tiles from the north-west corner
// of the Web-Mercator world at zoom z; x may lie on a wrapped world copy.
struct TileCoordinates {
    int x = 0;
    int y = 0;
    int z = 0;

    // The same tile in the world copy that starts at longitude -180.
    TileCoordinates wrapped() const {
        const int n = 1 << z;
        return {((x % n) + n) % n, y, z};
    }

    friend bool operator==(const TileCoordinates&, const TileCoordinates&) = default;
};

inline size_t qHash(const TileCoordinates& tile, size_t seed = 0) {
    return qHashMulti(seed, tile.x, tile.y, tile.z);
}

}  // namespace varnek
