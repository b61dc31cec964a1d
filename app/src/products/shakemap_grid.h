#pragma once

#include <QList>

#include <array>
#include <optional>

#include "products/shakemap.h"

namespace varnek {

// The largest and smallest values of a grid, in display units.
struct ShakemapGridExtent {
    double max = 0.0;
    int column = 0;  // of the maximum
    int row = 0;     // of the maximum
    double min = 0.0;

    friend bool operator==(const ShakemapGridExtent&, const ShakemapGridExtent&) = default;
};

// A ground-motion grid of one metric. Values are row-major, row 0 at the south
// edge and column 0 at the west edge, in the metric's native units (MMI as is,
// the others as natural logarithms); NaN marks a cell without data.
struct ShakemapGrid {
    ShakemapMetric metric = ShakemapMetric::mmi;
    int nx = 0;  // columns
    int ny = 0;  // rows
    double west = 0.0;
    double east = 0.0;
    double south = 0.0;
    double north = 0.0;
    QList<float> values{};

    // Degrees between neighbouring columns / rows; 0 for fewer than two.
    double dLon() const;
    double dLat() const;
    // Nothing when no cell has data; the first of equal maxima wins.
    std::optional<ShakemapGridExtent> extent() const;
    // Area in km² of the cells of each MMI class I..X; all 0 for other metrics.
    std::array<double, 10> areaKmByMmiClass() const;
};

}  // namespace varnek
