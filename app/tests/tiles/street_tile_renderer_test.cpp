#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <numbers>

#include "map/tiles/street_tile_renderer.h"
#include "map/tiles/street_tile_warp.h"
#include "support/task_wait.h"
#include "tile_client_fixture.h"

namespace varnek {
namespace {

// Slippy tile of a point at a zoom.
TileCoordinates tileAt(double longitude, double latitude, int zoom) {
    const double n = std::ldexp(1.0, zoom);
    const double sine = std::sin(latitude * std::numbers::pi / 180.0);
    const double y = 0.5 - std::log((1 + sine) / (1 - sine)) / (4 * std::numbers::pi);
    return {int((longitude + 180.0) / 360.0 * n), int(y * n), zoom};
}

QImage solid(QColor color) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A decoder that answers a solid tile for every column but the failing ones, and counts calls.
struct ScriptedDecoder {
    std::vector<TileCoordinates> asked;
    std::vector<int> failingColumns;

    StreetTileRenderer::TileDecoder decoder() {
        return [this](TileCoordinates tile) -> QCoro::Task<std::optional<QImage>> {
            asked.push_back(tile);
            if (std::ranges::find(failingColumns, tile.x) != failingColumns.end()) {
                co_return std::nullopt;
            }
            co_return solid(QColor(0x20, 0x40, 0x60));
        };
    }
};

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
    EXPECT_FALSE(ring.contains(1.5, 2));
    EXPECT_FALSE(ring.contains(3.5, 1));
    EXPECT_FALSE(ring.contains(-0.1, 1));
    EXPECT_TRUE(ring.touches(3, 4, 3, 4));
    EXPECT_FALSE(ring.touches(3.01, 4, 0, 1));
}

TEST(CoverageRing, ParsesOnlyArraysOfRingsOfPoints) {
    EXPECT_EQ(coverage_ring::parse("[[[1,2],[3,4,9],[5,0]]]")->size(), 1u);
    for (const char* bad : {"{}", "[[1,2]]", "[[[1]]]", "[[[1,\"2\"]]]", "[[[1,2]]"}) {
        EXPECT_FALSE(coverage_ring::parse(bad)) << bad;
    }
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
        ASSERT_EQ(decoder.asked.size(), 1u);
        EXPECT_EQ(decoder.asked.front(), c.tile);
        EXPECT_EQ(coverage.loads, c.loadsCoverage ? 1 : 0);
    }
}

TEST(StreetTileRenderer, FailedServiceTilesLeaveTheirPartTransparent) {
    TriangleCoverage coverage;
    StreetTileRenderer renderer(coverage.loader());
    const TileCoordinates tile = tileAt(116.4, 39.9, 10);
    ScriptedDecoder all;
    ASSERT_TRUE(rendered(renderer, tile, all.decoder()));
    ASSERT_GE(all.asked.size(), 2u);
    std::vector<int> columns;
    for (const TileCoordinates& asked : all.asked) {
        columns.push_back(asked.x);
    }
    ASSERT_TRUE(std::ranges::find(columns, tile.x) != columns.end());

    ScriptedDecoder one{.asked = {}, .failingColumns = {tile.x}};
    const std::optional<QImage> partly = rendered(renderer, tile, one.decoder());
    ASSERT_TRUE(partly);
    EXPECT_EQ(qAlpha(partly->pixel(128, 128)), 0);

    ScriptedDecoder none{.asked = {}, .failingColumns = columns};
    EXPECT_FALSE(rendered(renderer, tile, none.decoder()));
    EXPECT_EQ(coverage.loads, 1);
}

TEST(StreetTileRenderer, FailedCoverageLoadStaysFailed) {
    int loads = 0;
    StreetTileRenderer renderer([&]() -> std::optional<std::vector<CoverageRing>> {
        ++loads;
        return std::nullopt;
    });
    ScriptedDecoder decoder;
    EXPECT_FALSE(rendered(renderer, tileAt(116.4, 39.9, 10), decoder.decoder()));
    EXPECT_FALSE(rendered(renderer, tileAt(116.4, 39.9, 11), decoder.decoder()));
    EXPECT_TRUE(rendered(renderer, tileAt(140.0, 36.0, 10), decoder.decoder()));
    EXPECT_EQ(loads, 1);
}

TEST(StreetTileRenderer, MeshShiftsOnlyPointsInsideARing) {
    // A ring edge at 116.5 E cuts a zoom 12 tile: points west of it move, east ones stay.
    const CoverageRing ring({{110, 30}, {116.5, 30}, {116.5, 45}, {110, 45}});
    const TileCoordinates tile = tileAt(116.5, 39.9, 12);
    const std::optional<StreetTileMesh> mesh = street_tile_warp::meshFor(tile, {&ring});
    ASSERT_TRUE(mesh);
    int moved = 0;
    for (int i = 0; i < 81; ++i) {
        const QPointF unshifted((tile.x * 256.0) + 32 * (i % 9), (tile.y * 256.0) + 32 * (i / 9));
        moved += mesh->source[std::size_t(i)] != unshifted;
    }
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, 81);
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
        const double expectedY =
            ((0.5 - std::log((1 + sine) / (1 - sine)) / (4 * std::numbers::pi)) * n - tile.y) *
            256.0;
        const int column = int(((116.4 + 180.0) / 360.0 * n - tile.x) * 256.0);
        double weighted = 0;
        double total = 0;
        for (int y = 0; y < 256; ++y) {
            const QColor pixel = image->pixelColor(column, y);
            const double magenta = std::max(0, std::min(pixel.red(), pixel.blue()) - pixel.green());
            weighted += magenta * (y + 0.5);
            total += magenta;
        }
        ASSERT_GT(total, 0) << "no line in the tile";
        EXPECT_NEAR(weighted / total, expectedY, 1.0);
    }
}

}  // namespace
}  // namespace varnek
