/*
 * Renders small shake grids to PNG, decodes the image again and compares its size and single
 * pixels with values worked out by hand. The job and uniform helpers build the input, rendered
 * runs the renderer and gives plain RGBA bytes, and expected asks the palette for the colour of a
 * display value, so colours are not written out here. Together the tests cover the image size,
 * interpolation with missing cells, the Mercator spacing of rows, the change to display units, the
 * PNG encoding and the refusal of inconsistent jobs.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <numbers>

#include "hazard/shakemap_palette.h"
#include "services/products/shakemap/shakemap_raster.h"

namespace varnek {
namespace {

// Marks a cell without data; the renderer leaves such cells out of its weighting.
constexpr float kNoData = std::numeric_limits<float>::quiet_NaN();

ShakemapRasterJob job(int nx, int ny, QList<float> values,
                      ShakemapMetric metric = ShakemapMetric::mmi) {
    // The bounds are 130 to 140 E and 5 S to 5 N: ten degrees each way across the equator, where
    // Mercator hardly stretches, so small grids come out as 256 × 256.
    ShakemapGrid grid{metric, nx, ny, 130.0, 140.0, -5.0, 5.0, std::move(values)};
    return ShakemapRasterJob::fromGrid(grid);
}

ShakemapRasterJob uniform(int nx, int ny, float value,
                          ShakemapMetric metric = ShakemapMetric::mmi) {
    // One factor is widened first so that the product is computed as qsizetype, not int.
    return job(nx, ny, QList<float>(qsizetype(nx) * ny, value), metric);
}

QImage rendered(const ShakemapRasterJob& job) {
    const ShakemapRaster raster = renderShakemapRaster(job);
    QImage image = QImage::fromData(raster.png, "PNG");
    EXPECT_FALSE(image.isNull());
    // Fixes the layout to four bytes per pixel in the order red, green, blue, alpha, which
    // channels relies on.
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// Red, green, blue and alpha of one pixel as stored, without premultiplication.
std::array<int, 4> channels(const QImage& image, int x, int y) {
    const uchar* p = image.constScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

std::array<int, 4> expected(ShakemapMetric metric, double displayValue) {
    const auto pixel = shakemap_palette::shakemapPixel(metric, displayValue);
    // A fully transparent pixel is expected as four zeros, whatever colour the palette holds for
    // it.
    if (pixel.alpha == 0) {
        return {0, 0, 0, 0};
    }
    return {int(pixel.rgb >> 16 & 0xff), int(pixel.rgb >> 8 & 0xff), int(pixel.rgb & 0xff),
            pixel.alpha};
}

TEST(ShakemapRaster, SizeFollowsTheGridAndTheMercatorAspect) {
    // The longest side is twice the grid's longest side, held between 256 and 900: 600 columns
    // give 1200, cut to 900; 200 give 400; 2 give 4, raised to 256. The other side follows the
    // Mercator aspect. From 5 S to 5 N the ordinate spans 0.17475 against 0.17453 for ten degrees
    // of longitude, so 900 × 0.9987 gives a width of 899. From 60 to 70 N it spans 0.4185, so 256
    // × 0.417 gives 107.
    const struct {
        const char* name;
        int nx, ny;
        double west, east, south, north;
        int width, height;
    } cases[] = {
        {"2 x 2 grid: smallest longest side", 2, 2, 0, 10, -5, 5, 256, 256},
        {"600 x 300 grid: largest side", 600, 300, 0, 10, -5, 5, 899, 900},
        {"200 x 100 grid: twice its side", 200, 100, 0, 10, -5, 5, 399, 400},
        {"wide band at the equator", 2, 2, 0, 20, -5, 5, 256, 128},
        {"10 degrees square at 60-70 N", 2, 2, 0, 10, 60, 70, 107, 256},
        {"past the Mercator limit, clamped", 2, 2, -180, 180, -90, 90, 256, 256},
        {"no latitude span", 2, 2, 0, 10, 5, 5, 256, 256},
    };
    for (const auto& c : cases) {
        ShakemapGrid grid{ShakemapMetric::mmi,
                          c.nx,
                          c.ny,
                          c.west,
                          c.east,
                          c.south,
                          c.north,
                          QList<float>(qsizetype(c.nx) * c.ny, 5.0f)};
        const QImage image = rendered(ShakemapRasterJob::fromGrid(grid));
        EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.name;
    }
    // Built directly with latitudes just inside the limit; it must give the same size as the -90
    // to 90 case, whose Mercator ordinate would otherwise be infinite.
    const ShakemapRasterJob clamped{{5, 5, 5, 5}, 2, 2, -180, 180, -85.05, 85.05, 0, 900};
    EXPECT_EQ(rendered(clamped).size(), QSize(256, 256));
}

TEST(ShakemapRaster, MissingCornersAreSkippedAndTheRestWeighted) {
    const QImage empty = rendered(job(2, 2, {kNoData, kNoData, kNoData, kNoData}));
    // The whole pixel is zero, colour included, not just its alpha.
    EXPECT_EQ(empty.pixel(0, 0), 0u);
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x) {
            ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0) << x << "," << y;
        }
    }
    // Only the north-east cell has data: every pixel gives it some weight, so all take its value.
    const QImage single = rendered(job(2, 2, {kNoData, kNoData, kNoData, 8.0f}));
    // The pixel at (0, 255) is farthest from the north-east cell. Sampling at pixel centres still
    // gives it about 0.002 × 0.002 of the weight, and dividing by the weight present restores the
    // full 8.0.
    for (const QPoint at : {QPoint(0, 0), QPoint(0, 255), QPoint(255, 255), QPoint(128, 100)}) {
        EXPECT_EQ(channels(single, at.x(), at.y()), expected(ShakemapMetric::mmi, 8.0)) << at.x();
    }
}

TEST(ShakemapRaster, PixelsSampleLinearColumnsAndMercatorRows) {
    // Values rise by column only: pixel x reads column position (x + 0.5) / width × (nx − 1).
    const QImage byColumn = rendered(job(3, 2, {2, 3, 4, 2, 3, 4}));
    for (const int x : {0, 1, 100, 254, 255}) {
        // Pixel 0 reads 2 + 0.5 / 256 × 2 = 2.004 and pixel 255 reads 3.996, so the edge values 2
        // and 4 are never quite reached. The row does not matter, as both rows are alike.
        const double value = 2.0 + (x + 0.5) / 256.0 * 2.0;
        EXPECT_EQ(channels(byColumn, x, 17), expected(ShakemapMetric::mmi, value)) << x;
    }
    // Values rise with the latitude of their row (60 … 70 N over 11 rows): pixel y reads the
    // latitude of its centre, found on the Mercator ordinate, not linearly in degrees.
    QList<float> byLatitude;
    for (int row = 0; row < 11; ++row) {
        byLatitude.append({2.0f + 0.5f * float(row), 2.0f + 0.5f * float(row)});
    }
    const ShakemapRasterJob rows{byLatitude, 2, 11, 0, 10, 60, 70, 0, 900};
    const QImage byRow = rendered(rows);
    const auto mercY = [](double lat) {
        return std::log(std::tan(lat * std::numbers::pi / 360.0 + std::numbers::pi / 4.0));
    };
    const double north = mercY(70);
    const double span = north - mercY(60);
    for (const int y : {0, 1, 128, 254, 255}) {
        const double m = north - (y + 0.5) / 256.0 * span;
        // Inverts mercY. For y = 128, m is 1.5254 and the latitude 65.45, so the value is 4.73;
        // spacing the rows evenly in degrees would give 64.98 and 4.49.
        const double latitude =
            (2.0 * std::atan(std::exp(m)) - std::numbers::pi / 2) * 180 / std::numbers::pi;
        const double value = 2.0 + 0.5 * (latitude - 60.0);
        EXPECT_EQ(channels(byRow, 0, y), expected(ShakemapMetric::mmi, value)) << y;
    }
}

TEST(ShakemapRaster, LogarithmicMetricsShowInDisplayUnits) {
    // The acceleration metrics are stored as natural logarithms and shown times 100: ln 0.1
    // becomes 0.1, then 10. Velocity is also a logarithm but has no factor, and intensity is shown
    // as stored.
    const struct {
        ShakemapMetric metric;
        float stored;
        double shown;
    } cases[] = {
        {ShakemapMetric::pga, float(std::log(0.1)), 10.0},
        {ShakemapMetric::psa10, float(std::log(0.5)), 50.0},
        {ShakemapMetric::pgv, float(std::log(10.0)), 10.0},
        {ShakemapMetric::mmi, 6.0f, 6.0},
    };
    for (const auto& c : cases) {
        const QImage image = rendered(uniform(2, 2, c.stored, c.metric));
        const auto want = expected(c.metric, c.shown);
        // Guards the comparison below, which would prove nothing if the expected pixel were
        // transparent.
        ASSERT_GT(want[3], 0);
        // The float's rounding moves the shown value by far less than a colour step.
        EXPECT_EQ(channels(image, 40, 40), want) << int(c.metric);
    }
}

TEST(ShakemapRaster, PngIsNonPremultipliedRgbaAtTheFastestCompression) {
    // MMI 2 is faint (alpha 34): premultiplied storage would lose its colour.
    const ShakemapRaster raster = renderShakemapRaster(uniform(2, 2, 2.0f));
    ASSERT_TRUE(raster.png.startsWith("\x89PNG\r\n\x1a\n"));
    // Offset 25: 8 bytes of signature, 8 of chunk length and type, then 4 of width, 4 of height
    // and 1 of bit depth.
    const char colourType = raster.png.at(8 + 8 + 9);  // IHDR data: width, height, bit depth
    EXPECT_EQ(colourType, 6) << "RGBA";
    const qsizetype idat = raster.png.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    // The compressed stream starts right after the four letters of the chunk type; 78 01 is the
    // zlib header that goes with the fastest level.
    EXPECT_EQ(raster.png.mid(idat + 4, 2), QByteArray("\x78\x01", 2));
    const QImage image = rendered(uniform(2, 2, 2.0f));
    EXPECT_EQ(channels(image, 3, 3), expected(ShakemapMetric::mmi, 2.0));
}

TEST(ShakemapRaster, JobsNoGridMakesAreRefused) {
    // Three values cannot fill the nine cells of a 3 × 3 grid.
    EXPECT_THROW(renderShakemapRaster(job(3, 3, {1, 2, 3})), std::invalid_argument);
    ShakemapRasterJob unknownMetric = uniform(2, 2, 5.0f);
    // Everything else in the job stays valid, so only the metric index can cause the refusal.
    unknownMetric.metricIndex = 7;
    EXPECT_THROW(renderShakemapRaster(unknownMetric), std::invalid_argument);
}

}  // namespace
}  // namespace varnek
