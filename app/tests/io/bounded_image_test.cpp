/*
 * Feeds small encoded pictures to bounded_image::decode and checks which formats it accepts. PNG
 * and JPEG come back at their own size, while BMP and GIF give no image even when tiny.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <optional>
#include <utility>
#include <vector>

#include "io/bounded_image.h"

namespace varnek {
namespace {

QByteArray encoded(const char* format) {
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

TEST(BoundedImage, ReadsOnlyFormatsWhoseHeaderBoundsTheDecode) {
    // One pixel, on a screen of one pixel and on one of 4097 x 4097: the header's size is the
    // pixel's, the decode the screen's.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000000000ffffff21f90401000000002c000000000100010000020244"
        "01003b");
    // Bytes 6 to 9 of a GIF hold the screen's width and height, low byte first: 01 10 is 0x1001,
    // or 4097.
    const QByteArray gifOnALargeScreen = QByteArray(gif).replace(6, 4, "\x01\x10\x01\x10");
    const std::vector<std::pair<QByteArray, std::optional<QSize>>> cases{
        {encoded("PNG"), QSize(16, 8)},
        {encoded("JPEG"), QSize(16, 8)},
        {encoded("BMP"), std::nullopt},
        {gif, std::nullopt},
        {gifOnALargeScreen, std::nullopt},
    };
    for (const auto& [bytes, size] : cases) {
        SCOPED_TRACE(bytes.left(4).toHex().toStdString());
        const std::optional<QImage> image = bounded_image::decode(bytes, 1'024);
        // Comparing optionals covers both outcomes at once: a refusal must be empty, an accepted
        // picture must have the expected size.
        EXPECT_EQ(image ? std::optional(image->size()) : std::nullopt, size);
    }
}

}  // namespace
}  // namespace varnek
