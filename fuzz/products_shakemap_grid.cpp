// The ShakeMap grid decoder. An input starting with an even byte is a grid of the next two
// 16-bit big-endian sides (nx, ny) whose remaining bytes are the gzip stream, base64-encoded
// here as the service sends it; an odd first byte makes the rest the grid object's JSON text.
// The decoder never throws: it gives a grid within its limits and of exactly nx × ny values,
// or no grid and why.

#include <QByteArray>

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "services/products/shakemap/shakemap_grid_decode.h"

namespace {

using varnek::fuzz::promise;

constexpr double kWest = 130.0;
constexpr double kSouth = 30.0;
constexpr double kEast = 131.0;
constexpr double kNorth = 31.0;

int sideAt(const uint8_t* data) {
    return int(data[0]) << 8 | int(data[1]);
}

nlohmann::json sidesAndGzip(const uint8_t* data, size_t size) {
    const QByteArray gzip(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    return {{"nx", sideAt(data)},
            {"ny", sideAt(data + 2)},
            {"bounds", {kWest, kSouth, kEast, kNorth}},
            {"float32Gzip", gzip.toBase64().toStdString()}};
}

void promiseWithinLimits(const varnek::ShakemapGrid& grid) {
    promise(grid.metric == varnek::ShakemapMetric::pga, "the grid has the metric asked for");
    promise(grid.nx >= 2 && grid.ny >= 2 && qint64(grid.nx) * grid.ny <= varnek::kShakemapMaxCells,
            "a grid's sides are within the limits");
    promise(grid.values.size() == qsizetype(grid.nx) * grid.ny, "a grid has nx × ny values");
    if (const std::optional<varnek::ShakemapGridExtent> extent = grid.extent()) {
        promise(extent->column < grid.nx && extent->row < grid.ny, "the maximum is a cell");
    }
    grid.areaKmByMmiClass();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    if (size < 5) {
        return 0;
    }
    const bool structured = data[0] % 2 == 0;
    const nlohmann::json grid =
        structured ? sidesAndGzip(data + 1, size - 1)
                   : nlohmann::json::parse(data + 1, data + size, nullptr, false);
    if (grid.is_discarded()) {
        return 0;
    }
    const ShakemapGridDecode decoded = decodeShakemapGrid(ShakemapMetric::pga, grid);
    promise(decoded.grid.has_value() == decoded.failure.isEmpty(),
            "a grid or a failure, never both");
    if (!decoded.grid) {
        return 0;
    }
    promiseWithinLimits(*decoded.grid);
    if (structured) {
        promise(decoded.grid->nx == sideAt(data + 1) && decoded.grid->ny == sideAt(data + 3),
                "the grid has the sides sent");
        promise(decoded.grid->west == kWest && decoded.grid->south == kSouth &&
                    decoded.grid->east == kEast && decoded.grid->north == kNorth,
                "bounds read as west, south, east, north");
    }
    return 0;
}
