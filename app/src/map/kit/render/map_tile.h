#pragma once

#include <QHashFunctions>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>

namespace varnek {

// Names one raster tile: the drawing (the content versions of a run of cached
// layers), the zoom and pixel ratio it was rasterised at, and its place in the grid.
struct MapTileKey {
    quint64 drawing = 0;
    qint64 zoomKey = 0;
    int ratioKey = 0;
    int x = 0;  // column within the world, 0..count-1
    int y = 0;

    friend bool operator==(const MapTileKey&, const MapTileKey&) = default;
};

inline size_t qHash(const MapTileKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.drawing, key.zoomKey, key.ratioKey, key.x, key.y);
}

// A rasterised tile, anchored in the world: its top-left in world pixels of its
// zoom and its logical size, so it can be drawn at any later camera.
struct MapTile {
    QImage image;  // device pixels; its ratio is the one of its key
    double zoom = 0.0;
    QPointF worldOrigin{};
    QSizeF size{};
    // Set for a tile of one colour, whose image is then a single pixel of it:
    // the device pixels the tile covers.
    QSize solidSize{};

    bool isSolid() const { return !solidSize.isEmpty(); }
    QSize devicePixels() const { return isSolid() ? solidSize : image.size(); }
    // The bytes of its pixels had it kept them all: the part of the map it holds.
    qint64 wholeBytes() const {
        const QSize pixels = devicePixels();
        return qint64(pixels.width()) * pixels.height() * (image.depth() / 8);
    }
};

// The tile grid of a zoom and pixel ratio: the world is cut into a whole
// number of columns of about 256 device pixels so that tiles repeat exactly
// from one world copy to the next. Tile edges fall on device pixels; each
// tile reaches one device pixel into its neighbour so that anti-aliased edges
// leave no seam.
class MapTileGrid {
public:
    MapTileGrid(double zoom, double pixelRatio);

    int count() const { return m_count; }
    double tileWidth() const { return m_tileWidth; }
    qint64 zoomKey() const;
    int ratioKey() const;
    // Device-pixel edge i of the grid (0..count).
    int deviceEdge(int i) const;
    // World origin (logical) and logical size of tile (x, y), x and y in 0..count-1.
    QPointF worldOrigin(int x, int y) const;
    QSizeF tileSize(int x, int y) const;

private:
    double m_zoom;
    double m_ratio;
    int m_count;
    double m_tileWidth;
};

}  // namespace varnek
