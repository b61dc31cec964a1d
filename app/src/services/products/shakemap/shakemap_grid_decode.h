#pragma once

#include <QString>

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "products/shakemap_grid.h"

namespace varnek {

// Largest grid accepted, checked before any decoding work.
inline constexpr qint64 kShakemapMaxCells = 2'000'000;
inline constexpr qsizetype kShakemapMaxGridChars = 12'000'000;

// A decoded grid, or why the grid object gave none.
struct ShakemapGridDecode {
    std::optional<ShakemapGrid> grid{};
    QString failure{};
};

// The "grid" object of a grid resource: "nx", "ny", "bounds" [west, south, east, north] and
// "float32Gzip", the little-endian 32-bit values in base64 of gzip. Gives no grid for a size
// or text beyond the limits, malformed base64 or gzip, or a byte count other than
// 4 × nx × ny; the output is written into one buffer of exactly that size, so a wrong or
// hostile size never grows memory. Runs on a worker: it touches nothing shared.
ShakemapGridDecode decodeShakemapGrid(ShakemapMetric metric, const nlohmann::json& grid);

}  // namespace varnek
