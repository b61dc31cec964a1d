/*
 * Feeds hand-made JSON grids to decodeShakemapGrid and checks either the decoded grid or the
 * reason it was refused. The helpers build the input in the order the decoder must undo it: floats
 * to little-endian bytes, then gzip, then Base64 text inside an object with the sides and bounds.
 * One test reads a good grid back cell by cell, and the other breaks one property at a time and
 * compares the start of the failure text.
 */
#include <gtest/gtest.h>

#include <QtEndian>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "services/products/shakemap/shakemap_grid_decode.h"
#include "support/feed/gzip_bytes.h"

namespace varnek {
namespace {

using Json = nlohmann::json;

// Each float takes four bytes, so a grid of nx × ny cells must unpack to exactly nx × ny × 4
// bytes.
QByteArray littleEndian(const QList<float>& values) {
    QByteArray bytes(values.size() * 4, '\0');
    qToLittleEndian<float>(values.constData(), values.size(), bytes.data());
    return bytes;
}

std::string gzipBase64(const QByteArray& bytes) {
    return testing::gzipBytes(bytes).toBase64().toStdString();
}

// The sides are Json rather than int so that tests can pass text, fractions or huge numbers. The
// bounds default to west, south, east, north.
Json gridObject(Json nx, Json ny, const QByteArray& bytes,
                Json bounds = Json::array({130.0, 30.0, 131.0, 31.0})) {
    return Json{{"nx", nx}, {"ny", ny}, {"bounds", bounds}, {"float32Gzip", gzipBase64(bytes)}};
}

TEST(ShakemapGridDecode, ReadsRowsFromTheSouthAndBoundsAsWestSouthEastNorth) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QList<float> values{1.0f, 2.0f, 3.0f, 4.0f, nan, 6.5f};
    // The "x" among the bounds is skipped: four numbers remain, so the grid is still accepted.
    const ShakemapGridDecode decoded = decodeShakemapGrid(
        ShakemapMetric::pgv,
        gridObject(3, 2, littleEndian(values), Json::array({130, 30, "x", 131, 31})));
    // Stops the test here on failure, because the next line dereferences the grid.
    ASSERT_TRUE(decoded.grid) << decoded.failure.toStdString();
    const ShakemapGrid& grid = *decoded.grid;
    EXPECT_EQ(grid.metric, ShakemapMetric::pgv);
    EXPECT_EQ(std::make_pair(grid.nx, grid.ny), std::make_pair(3, 2));
    EXPECT_EQ(grid.west, 130.0);
    EXPECT_EQ(grid.south, 30.0);
    EXPECT_EQ(grid.east, 131.0);
    EXPECT_EQ(grid.north, 31.0);
    ASSERT_EQ(grid.values.size(), 6);
    EXPECT_EQ(grid.values[0], 1.0f);
    EXPECT_EQ(grid.values[3], 4.0f);
    // NaN compares unequal even to itself, so an equality check could not show that the missing
    // cell survived.
    EXPECT_TRUE(std::isnan(grid.values[4]));
    EXPECT_EQ(grid.values[5], 6.5f);
}

TEST(ShakemapGridDecode, SizesAndTextsOutsideTheLimitsGiveNoGrid) {
    const QByteArray fourCells = littleEndian({1, 2, 3, 4});
    const Json valid = gridObject(2, 2, fourCells);
    // Works on a copy of the valid 2 × 2 grid, so each case differs from a good one in a single
    // key.
    const auto changed = [&](const char* key, Json value) {
        Json grid = valid;
        grid[key] = std::move(value);
        return grid;
    };
    // Where a size case can, it keeps the cell count right so that only the named rule can refuse
    // it: 1 × 4 and -2 × -2 both match the 16 bytes of four cells. 3 × 666,667 is 2,000,001 cells
    // and fails on size, while 1000 × 2000 is exactly 2,000,000, passes that limit and fails only
    // because 16 bytes are not 8,000,000. "AAAAAAAA" is valid Base64 but unpacks to zero bytes
    // without a gzip header.
    const struct {
        const char* name;
        Json grid;
        const char* failure;
    } cases[] = {
        {"one column", gridObject(1, 4, fourCells), "grid size out of range"},
        {"2,000,001 cells", gridObject(3, 666'667, fourCells), "grid size out of range"},
        {"a side beyond any integer", gridObject(1e300, 2, fourCells), "grid size out of range"},
        {"a negative side", gridObject(-2, -2, fourCells), "grid size out of range"},
        {"a side as text", gridObject("2", 2, fourCells), "grid size out of range"},
        {"one byte short", gridObject(2, 2, fourCells.left(15)), "ShakeMap grid length"},
        {"one byte over", gridObject(2, 2, fourCells + QByteArray(1, '\0')),
         "ShakeMap grid length"},
        {"a hostile size", gridObject(1000, 2000, fourCells), "ShakeMap grid length"},
        {"three bounds", changed("bounds", Json::array({1, 2, 3})),
         "grid bounds are not four numbers"},
        {"bounds not a list", changed("bounds", Json::object()),
         "grid bounds are not four numbers"},
        {"values not text", changed("float32Gzip", 5), "grid values are not text"},
        {"12,000,001 characters", changed("float32Gzip", std::string(12'000'001, 'A')),
         "grid text too long"},
        {"URL-safe base64", changed("float32Gzip", "_-__"), "Base64 encoding"},
        {"not gzip", changed("float32Gzip", "AAAAAAAA"), "gzip: "},
    };
    for (const auto& c : cases) {
        const ShakemapGridDecode decoded = decodeShakemapGrid(ShakemapMetric::mmi, c.grid);
        EXPECT_FALSE(decoded.grid) << c.name;
        // Only the beginning is compared, since a failure such as "gzip: " goes on with further
        // detail.
        EXPECT_TRUE(decoded.failure.startsWith(QString::fromUtf8(c.failure)))
            << c.name << ": " << decoded.failure.toStdString();
    }
    // Fractions are dropped: 2.9 columns are two.
    EXPECT_TRUE(decodeShakemapGrid(ShakemapMetric::mmi, gridObject(2.9, 2, fourCells)).grid);
}

}  // namespace
}  // namespace varnek
