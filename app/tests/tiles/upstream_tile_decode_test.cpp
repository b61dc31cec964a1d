/*
 * Checks that tile bytes become an image only when they decode and stay within a size limit, and
 * that cached bytes which fail are removed. The size test calls decodeBytes directly on generated
 * pictures; the cache test goes through a client and looks at the files it leaves.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "map/tiles/upstream_tile_decode.h"
#include "support/eventually.h"
#include "tile_client_fixture.h"

namespace varnek {
namespace {

QByteArray pngOf(int width, int height) {
    // One bit per pixel keeps even a huge test image small.
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The limit is on each side, not on the area: 1024 x 1024 passes, while 1025 x 16 is refused with
// far fewer pixels.
TEST(UpstreamTileDecode, RefusesImagesLargerThanATileCouldBe) {
    EXPECT_EQ(upstream_tile_decode::decodeBytes(pngOf(256, 256))->size(), QSize(256, 256));
    EXPECT_EQ(upstream_tile_decode::decodeBytes(pngOf(1024, 1024))->size(), QSize(1024, 1024));
    EXPECT_FALSE(upstream_tile_decode::decodeBytes(pngOf(4096, 4096)));
    EXPECT_FALSE(upstream_tile_decode::decodeBytes(pngOf(1025, 16)));
    // The signature is a valid PNG one, so refusal has to come from what follows it.
    EXPECT_FALSE(
        upstream_tile_decode::decodeBytes(QByteArray("\x89PNG\r\n\x1a\n", 8) + "not a picture"));
}

class UpstreamTileDecodeTest : public testing::TileClientFixture {};

TEST_F(UpstreamTileDecodeTest, BytesThatDoNotDecodeLeaveTheCache) {
    const TileCoordinates good{1, 1, 3};
    const TileCoordinates bad{2, 1, 3};
    // Only the bad tile is seeded, with an expiry a day ahead so that its entry is still fresh
    // when it is asked for.
    seed(kNowcast, bad,
         {.bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + "broken bytes",
          .etag = {},
          .expiresAt = clock.nowMs() + kDayMs,
          .modified = {}});

    QCoro::Task<std::optional<QImage>> fetched =
        upstream_tile_decode::decode(*client, kNowcast, good);
    ASSERT_TRUE(testing::waitUntilReady(fetched));
    EXPECT_EQ(testing::resultOf(fetched)->size(), QSize(256, 256));

    QCoro::Task<std::optional<QImage>> broken =
        upstream_tile_decode::decode(*client, kNowcast, bad);
    ASSERT_TRUE(testing::waitUntilReady(broken));
    EXPECT_FALSE(testing::resultOf(broken));
    // Removal may finish after the result is ready, hence the wait. The good tile's file must
    // survive it.
    ASSERT_TRUE(testing::eventually([&] { return !QFile::exists(pathOf(kNowcast, bad)); }));
    EXPECT_TRUE(QFile::exists(pathOf(kNowcast, good)));
}

}  // namespace
}  // namespace varnek
