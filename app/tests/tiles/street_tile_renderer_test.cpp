#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "map/tiles/street_tile_renderer.h"
#include "map/tiles/street_tile_warp.h"
#include "support/task_wait.h"
#include "tile_client_fixture.h"

namespace varnek {
namespace {

// Slippy tile of a point at a zoom.
TileCoordinates tileAt(double longitude, double latitude, int zoom) {
    // Web Mercator with n tiles across the world. Longitude 116.4 at zoom 10 gives 296.4 / 360 *
    // 1024 = 843.09, so column 843; latitude 0 gives y = 0.5, halfway down the map. The int casts
    // truncate, which rounds down because the values are positive for the points used here.
    const double n = std::ldexp(1.0, zoom);
    const double sine = std::sin(latitude * std::numbers::pi / 180.0);
    const double y = 0.5 - std::log((1 + sine) / (1 - sine)) / (4 * std::numbers::pi);
    return {int((longitude + 180.0) / 360.0 * n), int(y * n), zoom};
}

// QImage equality also compares the format, so the decoder and the expected image both come from
// this function.
QImage solid(QColor color) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A decoder that answers a solid tile for every column but the failing ones, and counts calls.
struct ScriptedDecoder {
    std::vector<TileCoordinates> asked;
    std::vector<int> failingColumns;

    // The callable keeps a pointer to this object, which therefore has to outlive the render. The
    // coroutine has no co_await: it records the call and answers in one go.
    StreetTileRenderer::TileDecoder decoder() {
        return [this](TileCoordinates tile) -> QCoro::Task<std::optional<QImage>> {
            asked.push_back(tile);
            // Failure goes by column alone, so one entry takes out that column in whichever rows
            // are asked for.
            if (std::ranges::find(failingColumns, tile.x) != failingColumns.end()) {
                co_return std::nullopt;
            }
            co_return solid(QColor(0x20, 0x40, 0x60));
        };
    }
};

// Starts the render, waits for its task and unwraps the result. The wait is checked with EXPECT
// because ASSERT only compiles in functions returning void.
std::optional<QImage> rendered(StreetTileRenderer& renderer, TileCoordinates tile,
                               StreetTileRenderer::TileDecoder decoder) {
    QCoro::Task<std::optional<QImage>> task = renderer.render(tile, std::move(decoder));
    EXPECT_TRUE(testing::waitUntilReady(task));
    return testing::resultOf(task);
}

// A triangle over Beijing, 115..118 E by 39..41 N with its north-east half
// outside, and a count of loads.
struct TriangleCoverage {
    int loads = 0;
    StreetTileRenderer::CoverageLoader loader() {
        return [this]() -> std::optional<std::vector<CoverageRing>> {
            ++loads;
            // A point is inside while (longitude - 115) / 3 + (latitude - 39) / 2 stays below 1.
            // The usual test point 116.4, 39.9 gives 0.47 + 0.45 = 0.92 and is inside; 117.9, 40.9
            // gives 0.97 + 0.95 and is outside, though still within the bounding box.
            return std::vector<CoverageRing>{CoverageRing({{115, 39}, {118, 39}, {115, 41}})};
        };
    }
};

TEST(CoverageRing, EvenOddInsideTheInclusiveBox) {
    // A "U": the notch between its arms is outside.
    const CoverageRing ring({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
    EXPECT_TRUE(ring.contains(0.5, 2));
    EXPECT_TRUE(ring.contains(2.5, 2));
    EXPECT_TRUE(ring.contains(1.5, 0.5));
    // Going east from here the edges at x = 2 and x = 3 are crossed, an even count, so the point
    // is outside. From 0.5, 2 there are three crossings, at 1, 2 and 3, so that one is inside.
    EXPECT_FALSE(ring.contains(1.5, 2));
    EXPECT_FALSE(ring.contains(3.5, 1));
    EXPECT_FALSE(ring.contains(-0.1, 1));
    // The arguments are an x range, then a y range. This box meets the ring's box in the single
    // corner 3, 3, which counts as touching; the next one starts 0.01 too far east.
    EXPECT_TRUE(ring.touches(3, 4, 3, 4));
    EXPECT_FALSE(ring.touches(3.01, 4, 0, 1));
}

TEST(CoverageRing, ParsesOnlyArraysOfRingsOfPoints) {
    // A point may carry more than two numbers, as 3,4,9 does here.
    EXPECT_EQ(coverage_ring::parse("[[[1,2],[3,4,9],[5,0]]]")->size(), 1u);
    // In turn: not an array, one nesting level short, a point with one number, a coordinate given
    // as a string, and a missing closing bracket.
    for (const char* bad : {"{}", "[[1,2]]", "[[[1]]]", "[[[1,\"2\"]]]", "[[[1,2]]"}) {
        EXPECT_FALSE(coverage_ring::parse(bad)) << bad;
    }
    // Tied to the shipped coverage data, so adding or removing a ring there means changing this
    // count.
    EXPECT_EQ(coverage_ring::loadShipped()->size(), 13u);
}

TEST(StreetTileRenderer, ServiceTileStaysPlainWhereNoOffsetApplies) {
    TriangleCoverage coverage;
    StreetTileRenderer renderer(coverage.loader());
    struct Case {
        const char* name;
        TileCoordinates tile;
        bool loadsCoverage;
    };
    // One renderer and one load counter serve all the cases, so the case that loads coverage has
    // to stay last: after it the count would be 1 for the others too. The first three must be
    // settled from the tile's position alone, before any ring is read.
    const Case cases[] = {
        {"zoom 6 over Beijing", tileAt(116.4, 39.9, 6), false},
        {"east of 135.2", tileAt(140.0, 36.0, 10), false},
        {"north of 53.6", tileAt(120.0, 60.0, 10), false},
        // Inside the ring's box, in its corner the triangle leaves out.
        {"touching the ring box only", tileAt(117.9, 40.9, 12), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDecoder decoder;
        const std::optional<QImage> image = rendered(renderer, c.tile, decoder.decoder());
        ASSERT_TRUE(image);
        EXPECT_EQ(*image, solid(QColor(0x20, 0x40, 0x60)));
        // Exactly one decode, of the same tile, shows that no neighbours were fetched for a warp.
        ASSERT_EQ(decoder.asked.size(), 1u);
        EXPECT_EQ(decoder.asked.front(), c.tile);
        EXPECT_EQ(coverage.loads, c.loadsCoverage ? 1 : 0);
    }
}

TEST(StreetTileRenderer, FailedServiceTilesLeaveTheirPartTransparent) {
    TriangleCoverage coverage;
    StreetTileRenderer renderer(coverage.loader());
    const TileCoordinates tile = tileAt(116.4, 39.9, 10);
    // A first run without failures finds out which service tiles this tile needs, so the later
    // failures can be aimed at them.
    ScriptedDecoder all;
    ASSERT_TRUE(rendered(renderer, tile, all.decoder()));
    // With only one service tile a partial failure could not be told from a total one.
    ASSERT_GE(all.asked.size(), 2u);
    std::vector<int> columns;
    for (const TileCoordinates& asked : all.asked) {
        columns.push_back(asked.x);
    }
    ASSERT_TRUE(std::ranges::find(columns, tile.x) != columns.end());

    // Fails the tile's own column and leaves the remaining service tiles in place.
    ScriptedDecoder one{.asked = {}, .failingColumns = {tile.x}};
    const std::optional<QImage> partly = rendered(renderer, tile, one.decoder());
    ASSERT_TRUE(partly);
    // At zoom 10 the offset is only a few pixels, so the centre pixel still samples the failed
    // column and has to come out clear.
    EXPECT_EQ(qAlpha(partly->pixel(128, 128)), 0);

    ScriptedDecoder none{.asked = {}, .failingColumns = columns};
    // With nothing decoded the answer is no image at all, not a fully transparent one.
    EXPECT_FALSE(rendered(renderer, tile, none.decoder()));
    // Three renders, one load: the rings are kept between calls.
    EXPECT_EQ(coverage.loads, 1);
}

TEST(StreetTileRenderer, FailedCoverageLoadStaysFailed) {
    int loads = 0;
    StreetTileRenderer renderer([&]() -> std::optional<std::vector<CoverageRing>> {
        ++loads;
        return std::nullopt;
    });
    ScriptedDecoder decoder;
    // Both tiles need the rings, so both fail, and the final count shows that the second did not
    // try the load again.
    EXPECT_FALSE(rendered(renderer, tileAt(116.4, 39.9, 10), decoder.decoder()));
    EXPECT_FALSE(rendered(renderer, tileAt(116.4, 39.9, 11), decoder.decoder()));
    // A tile outside the shifted region never needs the rings, so the failed load does not affect
    // it.
    EXPECT_TRUE(rendered(renderer, tileAt(140.0, 36.0, 10), decoder.decoder()));
    EXPECT_EQ(loads, 1);
}

TEST(StreetTileRenderer, MeshShiftsOnlyPointsInsideARing) {
    // A ring edge at 116.5 E cuts a zoom 12 tile: points west of it move, east ones stay.
    const CoverageRing ring({{110, 30}, {116.5, 30}, {116.5, 45}, {110, 45}});
    // At zoom 12 the edge is at column 296.5 / 360 * 4096 = 3373.51, about 131 pixels into tile
    // 3373. That puts it between the mesh columns at 128 and 160, with points on both sides.
    const TileCoordinates tile = tileAt(116.5, 39.9, 12);
    const std::optional<StreetTileMesh> mesh = street_tile_warp::meshFor(tile, {&ring});
    ASSERT_TRUE(mesh);
    int moved = 0;
    // The mesh has 9 by 9 points, 32 pixels apart, stored row by row.
    for (int i = 0; i < 81; ++i) {
        // Mesh sources are in pixels of the whole world at this zoom, so the tile's origin is
        // added. A point the mesh left alone equals this position.
        const QPointF unshifted((tile.x * 256.0) + 32 * (i % 9), (tile.y * 256.0) + 32 * (i / 9));
        moved += mesh->source[std::size_t(i)] != unshifted;
    }
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 81);
}

// A service tile of noise: every premultiplied value, clear and opaque pixels among
// them, so any sampling position off by a hundredth of a pixel changes some channel
// by more than one.
QImage noiseTile(unsigned seed) {
    // The engine's sequence is fixed by the standard, so a seed gives the same tile on each run.
    std::mt19937 random(seed);
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // A quarter of the pixels are clear, a quarter get a random alpha and half are opaque.
            const unsigned pick = random() % 4;
            const unsigned alpha = pick == 0 ? 0 : pick == 1 ? random() % 256 : 255;
            // No channel may exceed alpha in a premultiplied pixel; the modulus keeps that, and a
            // clear pixel is all zero.
            const auto channel = [&] { return alpha == 0 ? 0 : random() % (alpha + 1); };
            // Drawn in separate statements because the evaluation order of function arguments is
            // unspecified, and the noise would then depend on the compiler.
            const unsigned red = channel();
            const unsigned green = channel();
            const unsigned blue = channel();
            // For this format setPixel and pixel move the raw word without multiplying by alpha,
            // so the channels must already be premultiplied.
            image.setPixel(x, y, qRgba(int(red), int(green), int(blue), int(alpha)));
        }
    }
    return image;
}

// Each output pixel's centre through its triangle's affine map, sampled
// bilinearly in full precision from the composite with its taps clamped to the edges.
QImage referenceWarp(const StreetTileMesh& mesh, const std::vector<std::optional<QImage>>& tiles) {
    // firstTile and lastTile are both inclusive, hence the + 1. The tiles vector holds this block
    // row by row.
    const int columns = mesh.lastTile.x() - mesh.firstTile.x() + 1;
    const int rows = mesh.lastTile.y() - mesh.firstTile.y() + 1;
    QImage composite(columns * 256, rows * 256, QImage::Format_ARGB32_Premultiplied);
    // A missing tile is never copied in, so its block stays clear, as the warp has to leave it.
    composite.fill(Qt::transparent);
    for (int i = 0; i < columns * rows; ++i) {
        if (tiles[std::size_t(i)]) {
            for (int y = 0; y < 256; ++y) {
                std::copy_n(reinterpret_cast<const QRgb*>(tiles[std::size_t(i)]->constScanLine(y)),
                            256,
                            reinterpret_cast<QRgb*>(composite.scanLine((i / columns) * 256 + y)) +
                                (i % columns) * 256);
            }
        }
    }
    // Taps outside the composite repeat its edge pixels.
    const auto tap = [&](int x, int y) {
        return composite.pixel(std::clamp(x, 0, composite.width() - 1),
                               std::clamp(y, 0, composite.height() - 1));
    };
    QImage output(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int py = 0; py < 256; ++py) {
        for (int px = 0; px < 256; ++px) {
            // Position of the pixel's centre within its 32 pixel mesh cell, strictly between 0 and
            // 1.
            const double fx = (px % 32 + 0.5) / 32;
            const double fy = (py % 32 + 0.5) / 32;
            // Index of the cell's top left mesh point. Pixel 40, 70 is in cell column 1, row 2, so
            // k = 19, with fx = 8.5 / 32 and fy = 6.5 / 32. The largest k is 70, so k + 10 stays
            // within the 81 points.
            const std::size_t k = std::size_t(py / 32 * 9 + px / 32);
            const QPointF& topLeft = mesh.source[k];
            const QPointF& topRight = mesh.source[k + 1];
            const QPointF& bottomLeft = mesh.source[k + 9];
            const QPointF& bottomRight = mesh.source[k + 10];
            // The cell is split from its top right to its bottom left corner, and each half has
            // its own affine map. On the diagonal, fx + fy = 1, the two agree, so there is no
            // seam. Subtracting the first tile's origin gives composite pixels, and the last half
            // pixel moves from centres to indices: 10.5 becomes 10, which is pixel 10 with weight
            // 0 for its neighbour.
            const QPointF source =
                (fx + fy <= 1 ? topLeft + fx * (topRight - topLeft) + fy * (bottomLeft - topLeft)
                              : bottomRight + (1 - fx) * (bottomLeft - bottomRight) +
                                    (1 - fy) * (topRight - bottomRight)) -
                QPointF(mesh.firstTile.x() * 256.0, mesh.firstTile.y() * 256.0) -
                QPointF(0.5, 0.5);
            // Floor and not a plain cast, because the position can be negative: -0.3 must give -1
            // with weight 0.7, where a cast would give 0 and a negative weight.
            const int x0 = int(std::floor(source.x()));
            const int y0 = int(std::floor(source.y()));
            const double wx = source.x() - x0;
            const double wy = source.y() - y0;
            const QRgb p00 = tap(x0, y0);
            const QRgb p10 = tap(x0 + 1, y0);
            const QRgb p01 = tap(x0, y0 + 1);
            const QRgb p11 = tap(x0 + 1, y0 + 1);
            int channels[4];
            for (int c = 0; c < 4; ++c) {
                // Channel 0 is blue, 1 green, 2 red and 3 alpha. Blending premultiplied values
                // keeps clear pixels from adding colour.
                const auto value = [c](QRgb pixel) { return double((pixel >> (8 * c)) & 0xFF); };
                const double top = value(p00) * (1 - wx) + value(p10) * wx;
                const double bottom = value(p01) * (1 - wx) + value(p11) * wx;
                channels[c] = int(std::lround(top * (1 - wy) + bottom * wy));
            }
            output.setPixel(px, py, qRgba(channels[2], channels[1], channels[0], channels[3]));
        }
    }
    return output;
}

// Walks the size of a, so b must be at least as large. Alpha counts like the colours.
int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) -
                                                     int((q >> shift) & 0xFF)));
            }
        }
    }
    return largest;
}

// The warp holds positions and weights to 1/4096 pixel, which moves a channel
// by less than 0.07 before rounding: at most one step from the full-precision result.
TEST(StreetTileWarp, DrawsWhatFullPrecisionSamplingDraws) {
    const std::optional<std::vector<CoverageRing>> shipped = coverage_ring::loadShipped();
    ASSERT_TRUE(shipped);
    // These point into shipped, which must stay alive and unchanged while meshes are built.
    std::vector<const CoverageRing*> rings;
    for (const CoverageRing& ring : *shipped) {
        rings.push_back(&ring);
    }
    const auto meshAt = [&](TileCoordinates tile) {
        std::optional<StreetTileMesh> mesh = street_tile_warp::meshFor(tile, rings);
        EXPECT_TRUE(mesh);
        // A missing mesh has already failed the test; the empty one only avoids reading an empty
        // optional.
        return mesh.value_or(StreetTileMesh{});
    };
    // The zoom 15 mesh, spread 40 % beyond its composite so the edge clamping is sampled.
    StreetTileMesh stretched = meshAt(tileAt(116.4, 39.9, 15));
    // Index 40 is row 4, column 4, the centre of the 9 by 9 points.
    const QPointF middle = stretched.source[40];
    for (QPointF& point : stretched.source) {
        // A point 128 pixels from the middle ends up 179.2 away, while firstTile and lastTile keep
        // their values, so the outer points leave the composite.
        point = middle + 1.4 * (point - middle);
    }
    struct Case {
        const char* name;
        StreetTileMesh mesh;
        std::optional<int> missingTile;
    };
    const Case cases[] = {
        {"zoom 3 over China", meshAt(tileAt(105.0, 35.0, 3)), std::nullopt},
        {"zoom 10 over Shanghai", meshAt(tileAt(121.47, 31.23, 10)), std::nullopt},
        {"zoom 15 over Beijing", meshAt(tileAt(116.4, 39.9, 15)), std::nullopt},
        {"zoom 13 at the northern tip", meshAt(tileAt(122.3, 53.3, 13)), std::nullopt},
        {"zoom 15 with its first service tile missing", meshAt(tileAt(116.4, 39.9, 15)), 0},
        {"stretched past the composite", stretched, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = (c.mesh.lastTile.x() - c.mesh.firstTile.x() + 1) *
                          (c.mesh.lastTile.y() - c.mesh.firstTile.y() + 1);
        std::vector<std::optional<QImage>> tiles;
        for (int i = 0; i < count; ++i) {
            // An empty optional equals no int, so without a missing tile nothing is dropped. The
            // index is the seed, so the tiles differ and sampling the wrong one would show.
            tiles.push_back(i == c.missingTile ? std::nullopt
                                               : std::optional(noiseTile(unsigned(i))));
        }
        EXPECT_LE(largestChannelDifference(street_tile_warp::warp(c.mesh, tiles),
                                           referenceWarp(c.mesh, tiles)),
                  1);
    }
}

class StreetTileAgainstStandin : public testing::TileClientFixture {};

// The stand-in draws the line of true latitude 39.9 N where GCJ-02 puts it; the
// warped tile must show it back at 39.9 N.
TEST_F(StreetTileAgainstStandin, LineOfTrueLatitudeLandsWhereItBelongs) {
    StreetTileRenderer renderer;
    const auto decoder = [this](TileCoordinates tile) -> QCoro::Task<std::optional<QImage>> {
        const std::optional<QByteArray> bytes = co_await client->image(kStreet, tile);
        if (!bytes) {
            co_return std::nullopt;
        }
        co_return QImage::fromData(*bytes);
    };
    for (const int zoom : {12, 15}) {
        SCOPED_TRACE(zoom);
        const TileCoordinates tile = tileAt(116.4, 39.9, zoom);
        const std::optional<QImage> image = rendered(renderer, tile, decoder);
        ASSERT_TRUE(image);
        const double n = std::ldexp(1.0, zoom);
        const double sine = std::sin(39.9 * std::numbers::pi / 180.0);
        // The fractional row of 39.9 N at this zoom, less the tile's own row, in pixels from the
        // tile's top.
        const double expectedY =
            ((0.5 - std::log((1 + sine) / (1 - sine)) / (4 * std::numbers::pi)) * n - tile.y) *
            256.0;
        // The pixel column of 116.4 E: at zoom 12 it is 3372.373, so 0.373 * 256 gives column 95.
        const int column = int(((116.4 + 180.0) / 360.0 * n - tile.x) * 256.0);
        double weighted = 0;
        double total = 0;
        for (int y = 0; y < 256; ++y) {
            const QColor pixel = image->pixelColor(column, y);
            // Measures how far red and blue both exceed green. White and grey give 0, pure magenta
            // 255, and an even mix of magenta and white about 127, so a softened line edge counts
            // in part.
            const double magenta = std::max(0, std::min(pixel.red(), pixel.blue()) - pixel.green());
            // The average of pixel centres weighted by magenta gives the line's middle to a
            // fraction of a pixel, even where the warp has blurred it over several rows.
            weighted += magenta * (y + 0.5);
            total += magenta;
        }
        ASSERT_GT(total, 0) << "no line in the tile";
        // At zoom 15 a pixel here is about 3.7 m, so an uncorrected offset of 100 m would miss by
        // about 27 pixels.
        EXPECT_NEAR(weighted / total, expectedY, 1.0);
    }
}

}  // namespace
}  // namespace varnek
