#pragma once

#include <QByteArray>
#include <QList>

#include "products/shakemap_grid.h"

namespace varnek {

// What the raster worker needs of a grid, copied so that the worker shares nothing with
// the UI loop.
struct ShakemapRasterJob {
    QList<float> values{};  // nx × ny, rows from the south, each from the west; NaN = no data
    int nx = 0;
    int ny = 0;
    double west = 0.0;
    double east = 0.0;
    double south = 0.0;
    double north = 0.0;
    int metricIndex = 0;  // position in ShakemapMetric
    int maxSide = 900;    // pixels

    static ShakemapRasterJob fromGrid(const ShakemapGrid& grid);
};

struct ShakemapRaster {
    QByteArray png{};
};

// The grid as a semi-transparent Web-Mercator PNG, north up, spanning the grid's bounds.
// The longest side is twice the grid's longest side within 256 … maxSide pixels. Throws
// std::invalid_argument for a job no grid makes (fewer values than nx × ny, a side below
// 1, an unknown metric).
ShakemapRaster renderShakemapRaster(const ShakemapRasterJob& job);

}  // namespace varnek
