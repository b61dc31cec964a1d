/*
 * Feeds picture files to encodeAvatar and checks that each is either refused with an exception or
 * returned as the base64 text of a small square PNG without alpha. The pictures are drawn in
 * memory and encoded by Qt, apart from a hand-written GIF and an EXIF block spliced into a JPEG.
 * One table holds a row per file; each row is written to a temporary folder and encoded. Accepted
 * rows go through the same format checks, then through the pixel check of their own if they have
 * one.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>

#include "services/account/cloud_avatar_picker.h"

using namespace Qt::StringLiterals;

namespace varnek::cloud_avatar_picker {
namespace {

const QColor kGrey(128, 128, 128);
const QColor kRed(220, 20, 20);

// The format is named explicitly, so a test can store JPEG bytes under a .png name. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
    return bytes;
}

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// A JPEG whose EXIF block says "turn 90 degrees clockwise to view" (orientation 6).
QByteArray withOrientation6(const QByteArray& jpeg) {
    // Adjacent literals are joined only after their escapes are read. The break before "Exif"
    // therefore matters: its E is a hex digit and would otherwise be taken into the escape ahead
    // of it.
    static const char kExif[] =
        "\xFF\xE1\x00\x22"
        "Exif\0\0"
        "MM\0\x2A\0\0\0\x08"
        "\0\x01"
        "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
        "\0\0\0\0";
    // The block goes right behind the two-byte marker that starts every JPEG. The explicit size
    // keeps the embedded zero bytes and drops only the literal's own terminator.
    return jpeg.left(2) + QByteArray(kExif, sizeof(kExif) - 1) + jpeg.mid(2);
}

// The smallest GIF: one red pixel.
QByteArray redGifPixel() {
    static const char kGif[] =
        "GIF89a\x01\0\x01\0\x80\0\0\xDC\x14\x14\0\0\0!\xF9\x04\0\0\0\0\0,\0\0\0\0\x01\0\x01\0\0"
        "\x02\x02\x44\x01\0;";
    return QByteArray(kGif, sizeof(kGif) - 1);
}

// JPEG is lossy, so colours are compared with a tolerance. It is narrow enough to tell the two
// test colours apart: kRed and kGrey differ by 92 in red and 108 in green and blue, far above 24.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

TEST(CloudAvatarPickerTest, PicturesBecomeSmallSquarePngsOrAreRefused) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The local QFile is flushed and closed when the lambda returns, so the bytes are on disk
    // before the path is used.
    const auto file = [&folder](const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    };

    // Stored 4000 x 3000 and turned clockwise to view: the red block near the stored picture's
    // lower left becomes the upright picture's upper left, inside the centred square.
    QImage stored = filled(4000, 3000, kGrey);
    // The temporary painter ends with this statement, before the image is encoded. Turned
    // clockwise, the block covers x 0-999 and y 500-999 of a 3000 x 4000 picture; the centred
    // square starts at y 500, so the block lies in its top left corner.
    QPainter(&stored).fillRect(500, 2000, 500, 1000, kRed);
    const QByteArray smallPng = encoded(filled(200, 100, kGrey), "png");
    // Zeros behind the end of the PNG leave the picture as it was and bring the file to exactly
    // kMaxFileBytes. The next row adds one byte, so only the size separates the two.
    QByteArray exactlyLimit = smallPng + QByteArray(kMaxFileBytes - smallPng.size(), '\0');
    QImage transparent = filled(64, 64, QColor(0, 200, 0, 40), QImage::Format_ARGB32);

    struct Case {
        QString name;
        QByteArray bytes;
        bool accepted;
        std::function<void(const QImage&)> check = {};
    };
    // The name is both the file name and the trace label. Rows come in pairs at the limits: 5000 x
    // 5000 passes and one more column is refused. Grayscale8 keeps those two images at one byte
    // per pixel.
    const Case cases[] = {
        {u"turned.jpg"_s, withOrientation6(encoded(stored, "jpeg")), true,
         [](const QImage& avatar) {
             // Scaled from 3000 to 128 pixels, the red block covers about 42 x 21 pixels. (10, 10)
             // lies inside it, and the two grey points lie to its right.
             EXPECT_TRUE(near(avatar.pixelColor(10, 10), kRed)) << "upright, from the middle";
             EXPECT_TRUE(near(avatar.pixelColor(117, 117), kGrey));
             EXPECT_TRUE(near(avatar.pixelColor(117, 10), kGrey));
         }},
        {u"limit.png"_s, exactlyLimit, true},
        {u"over-limit.png"_s, exactlyLimit + '\0', false},
        {u"5000x5000.png"_s, encoded(filled(5000, 5000, kRed, QImage::Format_Grayscale8), "png"),
         true},
        {u"5001x5000.png"_s, encoded(filled(5001, 5000, kRed, QImage::Format_Grayscale8), "png"),
         false},
        {u"jpeg-inside.png"_s, encoded(filled(300, 200, kRed), "jpeg"), true,
         [](const QImage& avatar) { EXPECT_TRUE(near(avatar.pixelColor(64, 64), kRed)); }},
        {u"text.png"_s, "just some words, not a picture\n", false},
        {u"empty.png"_s, {}, false},
        {u"alpha.png"_s, encoded(transparent, "png"), true},
        {u"picture.webp"_s, encoded(filled(90, 160, kRed), "webp"), true},
        {u"picture.bmp"_s, encoded(filled(90, 160, kRed), "bmp"), true},
        {u"pixel.gif"_s, redGifPixel(), true,
         [](const QImage& avatar) { EXPECT_TRUE(near(avatar.pixelColor(0, 127), kRed)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = file(c.name, c.bytes);
        if (!c.accepted) {
            EXPECT_ANY_THROW(encodeAvatar(path));
            continue;
        }
        QString avatar;
        ASSERT_NO_THROW(avatar = encodeAvatar(path));
        const QByteArray png =
            QByteArray::fromBase64(avatar.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Encoding the decoded bytes again must give the same text, which also catches missing
        // padding that a decoder may let through.
        ASSERT_EQ(png.toBase64(), avatar.toLatin1()) << "standard, padded base64";
        ASSERT_LE(png.size(), kMaxAvatarBytes);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        // Offset 25 is 8 bytes of signature, 4 of chunk length, 4 of chunk type, 4 each of width
        // and height, and 1 of bit depth.
        EXPECT_EQ(png.at(25), 2) << "PNG colour type 2: three channels, no alpha";
        const QImage image = QImage::fromData(png, "png");
        EXPECT_EQ(image.size(), QSize(kAvatarSide, kAvatarSide));
        EXPECT_FALSE(image.hasAlphaChannel());
        if (c.check) {
            c.check(image);
        }
    }
    EXPECT_ANY_THROW(encodeAvatar(folder.filePath(u"missing.png"_s)));
}

}  // namespace
}  // namespace varnek::cloud_avatar_picker
