#include "map/kit/tiles/tile_range.h"

#include "map/kit/projection/map_camera.h"
#include "map/kit/tiles/tile_coordinates.h"

#include <algorithm>
#include <cmath>

namespace varnek {

int TileRange::columns() const {
    return std::min(1 << z, lastColumn - firstColumn + 1);
}

namespace tile_range {

TileRange visible(const MapCamera& camera, int z) {
    const double scale = std::exp2(z - camera.zoom());
    const QPointF origin = camera.pixelOrigin();
    const double left = origin.x() * scale;
    const double top = origin.y() * scale;
    const double right = (origin.x() + camera.size().width()) * scale;
    const double bottom = (origin.y() + camera.size().height()) * scale;
    const int n = 1 << z;
    return {
        .z = z,
        .firstColumn = static_cast<int>(std::floor(left / kTileSize)),
        .lastColumn = static_cast<int>(std::ceil(right / kTileSize)) - 1,
        .firstRow = std::max(static_cast<int>(std::floor(top / kTileSize)), 0),
        .lastRow = std::min(n - 1, static_cast<int>(std::ceil(bottom / kTileSize)) - 1),
    };
}

bool overlaps(const TileRange& range, const TileCoordinates& other) {
    const int columns = range.columns();
    if (columns < 1 || range.lastRow < range.firstRow) {
        return false;
    }
    const double s = std::exp2(range.z - other.z);
    if ((other.y + 1) * s <= range.firstRow || other.y * s >= range.lastRow + 1) {
        return false;
    }
    const double n = std::exp2(range.z);
    const double start = std::fmod(std::fmod(other.x * s - range.firstColumn, n) + n, n);
    return start < columns || n - start < s;
}

int nativeZoom(double zoom, int minNative, int maxNative) {
    return std::clamp(static_cast<int>(std::round(zoom)), minNative, maxNative);
}

}  // namespace tile_range

}  // namespace varnek
