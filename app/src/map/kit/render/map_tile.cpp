#include "map/kit/render/map_tile.h"

#include "map/kit/projection/map_crs.h"

#include <algorithm>
#include <cmath>

namespace varnek {
namespace {

// In device pixels, at every pixel ratio. A view's tiles overhang it by
// up to a tile on each side: tiles of 512 device pixels at ratio 2 held a
// quarter more memory than the view's own pixels; smaller ones cost more
// jobs and blits, each of them cheap.
constexpr double kTargetDeviceTileWidth = 256.0;

}  // namespace

MapTileGrid::MapTileGrid(double zoom, double pixelRatio)
    : m_zoom(zoom),
      m_ratio(pixelRatio),
      m_count(std::max(1, static_cast<int>(std::lround(MapCrs::scale(zoom) * pixelRatio /
                                                        kTargetDeviceTileWidth)))),
      m_tileWidth(MapCrs::scale(zoom) / m_count) {}

qint64 MapTileGrid::zoomKey() const {
    return std::llround(m_zoom * 1e6);
}

int MapTileGrid::ratioKey() const {
    return static_cast<int>(std::lround(m_ratio * 100.0));
}

int MapTileGrid::deviceEdge(int i) const {
    return static_cast<int>(std::floor(i * m_tileWidth * m_ratio));
}

QPointF MapTileGrid::worldOrigin(int x, int y) const {
    return QPointF(deviceEdge(x), deviceEdge(y)) / m_ratio;
}

QSizeF MapTileGrid::tileSize(int x, int y) const {
    return QSizeF(deviceEdge(x + 1) - deviceEdge(x) + 1, deviceEdge(y + 1) - deviceEdge(y) + 1) /
           m_ratio;
}

}  // namespace varnek
