/*
 * Draws a grid of shaking values as a PNG in Web Mercator. The job is checked first, then the
 * image size follows from the grid's sides and the projected shape of its bounds. Each pixel is
 * traced back to a position in the grid, its four surrounding cells are blended by area, and the
 * palette turns the result into a colour. Bad jobs throw std::invalid_argument, while a failed PNG
 * write throws std::runtime_error.
 */
#include "services/products/shakemap/shakemap_raster.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "hazard/shakemap_palette.h"

namespace varnek {
namespace {

// Latitudes are held inside this limit because the projection runs off to infinity at the poles.
constexpr double kRasterMercatorLimit = 85.05;
constexpr int kRasterMinSide = 256;
// Qt's PNG writer maps quality q to zlib level (100 − q) × 9 / 91: 85 is level 1, which
// trades size for speed.
constexpr int kRasterPngQuality = 85;
// Must stay in step with ShakemapMetric: the check against it is what guards the cast of
// metricIndex.
constexpr int kRasterMetricCount = 7;

double rasterMercY(double latitude) {
    const double phi = std::clamp(latitude, -kRasterMercatorLimit, kRasterMercatorLimit) *
                       std::numbers::pi / 180.0;
    return std::log(std::tan(phi / 2.0 + std::numbers::pi / 4.0));
}

double rasterInverseMercY(double y) {
    return (2.0 * std::atan(std::exp(y)) - std::numbers::pi / 2.0) * 180.0 / std::numbers::pi;
}

// Where a raster column falls in the grid: its west cell, the cell east of it and the
// fraction between them.
struct ColumnSample {
    int west = 0;
    int east = 0;
    double fraction = 0.0;
};

constexpr QRgb kTransparent = 0;

// The corners' values weighted by their areas, corners without data left out, as a pixel:
// transparent where no corner has data or the shaking is too weak to show.
QRgb blendedPixel(ShakemapMetric metric, const double (&corners)[4][2]) {
    double weightSum = 0.0;
    double valueSum = 0.0;
    for (const auto& [value, weight] : corners) {
        if (!std::isnan(value) && weight > 0.0) {
            weightSum += weight;
            valueSum += weight * value;
        }
    }
    // Dividing by the weights actually used keeps gaps from pulling the value down: 4.0 at weight
    // 0.75 beside a NaN at 0.25 gives 3.0 / 0.75 = 4.0, not 3.0.
    if (weightSum <= 0.0) {
        return kTransparent;
    }
    const shakemap_palette::ShakemapPixel pixel =
        shakemap_palette::shakemapPixel(metric, toDisplay(metric, valueSum / weightSum));
    if (pixel.alpha == 0) {
        return kTransparent;
    }
    return (QRgb(pixel.alpha) << 24) | (pixel.rgb & 0xffffffu);
}

int atLeastOnePixel(double side) {
    const double rounded = std::round(side);
    // Keeps a very narrow grid from giving an image without pixels: a side of 0.3 becomes 1. NaN
    // fails the comparison and also gives 1, so it is never cast.
    return rounded >= 1.0 ? int(rounded) : 1;
}

void checkRasterJob(const ShakemapRasterJob& job) {
    // One side is widened before multiplying, so the product is not computed in int. Surplus
    // values are accepted and not read.
    if (job.nx < 1 || job.ny < 1 || job.values.size() < qsizetype(job.nx) * job.ny) {
        throw std::invalid_argument("ShakeMap raster: the values do not fill nx × ny");
    }
    if (job.metricIndex < 0 || job.metricIndex >= kRasterMetricCount) {
        throw std::invalid_argument("ShakeMap raster: unknown metric");
    }
    if (job.maxSide < 1) {
        throw std::invalid_argument("ShakeMap raster: no room for a pixel");
    }
}

QByteArray encodePng(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(kRasterPngQuality);
    if (!writer.write(image)) {
        throw std::runtime_error("ShakeMap raster: " + writer.errorString().toStdString());
    }
    return png;
}

}  // namespace

// The metric travels as its enum position, which renderShakemapRaster casts back. The 900 repeats
// the default of maxSide, since this initializer names every member.
ShakemapRasterJob ShakemapRasterJob::fromGrid(const ShakemapGrid& grid) {
    return ShakemapRasterJob{grid.values, grid.nx,    grid.ny,          grid.west, grid.east,
                             grid.south,  grid.north, int(grid.metric), 900};
}

ShakemapRaster renderShakemapRaster(const ShakemapRasterJob& job) {
    checkRasterJob(job);
    const auto metric = static_cast<ShakemapMetric>(job.metricIndex);
    const double northY = rasterMercY(job.north);
    const double span = northY - rasterMercY(job.south);
    // Longitude width in radians over Mercator height, both in the same unit. Bounds without
    // height count as square, which avoids a division by zero.
    const double aspect =
        span <= 0.0 ? 1.0 : (job.east - job.west) * std::numbers::pi / 180.0 / span;
    // The lower limit is itself capped by maxSide, since std::clamp needs low ≤ high. With maxSide
    // 900, a 100 × 80 grid gives 200, raised to 256, and a 600 × 400 grid gives 1200, cut to 900.
    const int side = std::clamp(2 * std::max(job.nx, job.ny), std::min(kRasterMinSide, job.maxSide),
                                job.maxSide);
    const bool wide = aspect >= 1.0;
    const int width = wide ? side : atLeastOnePixel(side * aspect);
    const int height = wide ? atLeastOnePixel(side / aspect) : side;

    const int lastColumn = job.nx - 1;
    const int lastRow = job.ny - 1;
    // The horizontal mapping is the same for every row, so it is worked out once per column.
    std::vector<ColumnSample> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        // Samples at pixel centres: with width 4 and lastColumn 3, x = 0 gives 0.5 / 4 × 3 =
        // 0.375, which is cell 0 and fraction 0.375. At the last column, east repeats west so that
        // no index leaves the row.
        const double c = std::clamp((x + 0.5) / width * lastColumn, 0.0, double(lastColumn));
        const int i = int(c);
        columns[std::size_t(x)] = {i, std::min(i + 1, lastColumn), c - i};
    }
    // With a single row and north above south the step is infinite, which puts every row position
    // at 0.
    const double rowStep = (job.north - job.south) / lastRow;
    const float* cells = job.values.constData();

    // ARGB32 is Qt's unpremultiplied format that its PNG writer takes without converting.
    // Every pixel is written once, transparent ones too, rather than clearing the image first.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Image rows are evenly spaced in Mercator y but grid rows in latitude, so each row is
        // converted back. Row y = 0 lies at the north edge, while grid row 0 is the southern one.
        const double latitude = rasterInverseMercY(northY - (y + 0.5) / height * span);
        const double rowPosition = (latitude - job.south) / rowStep;
        if (std::isnan(rowPosition)) {  // bounds without a latitude span
            std::fill_n(line, width, kTransparent);
            continue;
        }
        const double r = std::clamp(rowPosition, 0.0, double(lastRow));
        const int j = int(r);
        const double fy = r - j;
        const qsizetype row0 = qsizetype(j) * job.nx;
        const qsizetype row1 = qsizetype(std::min(j + 1, lastRow)) * job.nx;
        for (int x = 0; x < width; ++x) {
            const auto [i, i1, fx] = columns[std::size_t(x)];
            // The four weights add up to 1: fx = 0.25 and fy = 0.5 give 0.375, 0.125, 0.375 and
            // 0.125.
            const double corners[4][2] = {{double(cells[row0 + i]), (1 - fx) * (1 - fy)},
                                          {double(cells[row0 + i1]), fx * (1 - fy)},
                                          {double(cells[row1 + i]), (1 - fx) * fy},
                                          {double(cells[row1 + i1]), fx * fy}};
            line[x] = blendedPixel(metric, corners);
        }
    }
    return ShakemapRaster{encodePng(image)};
}

}  // namespace varnek
