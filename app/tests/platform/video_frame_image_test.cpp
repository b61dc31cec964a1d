/*
 * Writes small frames of four coloured blocks in a range of pixel formats, turns them into images
 * and compares every pixel with the colour of its block. One builder fills planar and semi-planar
 * YUV frames, the other packed RGB ones. Both builders and the final comparison pick colours
 * through the same block index, so all the colour arrays must keep one order: red, blue, green,
 * white.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/media/video_frame_image.h"

namespace varnek {
namespace {

// 8x4 pixels in four 4x2 blocks, one colour each (top left, top right, bottom left, bottom
// right): wrong chroma rows, columns or planes put a colour in the wrong block.
constexpr QSize kFrameSize(8, 4);
constexpr int kBlocks = 4;

// Integer division picks the block row and column: pixel (5, 3) gives 1 * 2 + 1 = 3, bottom right.
// Coordinates outside the 8x4 frame would index past the colour arrays.
int blockOf(int x, int y) {
    return (y / 2) * 2 + x / 4;
}

// One colour as 8-bit values held in ints; they must lie within 0 to 255, since the builder casts
// them to bytes.
struct Yuv {
    int y;
    int u;
    int v;
};

// Colour space and range are only tags here and nothing is converted, so the caller must pass
// block values that are already encoded to match them. If mapping fails, the result is an invalid
// frame, which the test rejects before converting.
QVideoFrame yuvFrame(QVideoFrameFormat::PixelFormat pixelFormat,
                     QVideoFrameFormat::ColorSpace space, QVideoFrameFormat::ColorRange range,
                     const std::array<Yuv, kBlocks>& blocks) {
    QVideoFrameFormat format(kFrameSize, pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    for (int y = 0; y < kFrameSize.height(); ++y) {
        for (int x = 0; x < kFrameSize.width(); ++x) {
            // Rows are found by the stride, because a plane's lines may be padded beyond the 8
            // visible pixels.
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = uchar(blocks[blockOf(x, y)].y);
        }
    }
    for (int y = 0; y < kFrameSize.height() / 2; ++y) {
        for (int x = 0; x < kFrameSize.width() / 2; ++x) {
            // One chroma sample covers 2x2 pixels, so its position is doubled to find the block:
            // sample (2, 1) stands for pixel (4, 2), block 3. Block edges lie on even coordinates,
            // so no sample mixes two colours.
            const Yuv& block = blocks[blockOf(x * 2, y * 2)];
            switch (pixelFormat) {
                case QVideoFrameFormat::Format_YUV420P:
                case QVideoFrameFormat::Format_YV12: {
                    // The two formats differ just in plane order: YUV420P has U in plane 1 and V
                    // in plane 2, YV12 the reverse.
                    const bool uFirst = pixelFormat == QVideoFrameFormat::Format_YUV420P;
                    frame.bits(uFirst ? 1 : 2)[y * frame.bytesPerLine(1) + x] = uchar(block.u);
                    frame.bits(uFirst ? 2 : 1)[y * frame.bytesPerLine(2) + x] = uchar(block.v);
                    break;
                }
                default: {  // NV12, NV21
                    const bool uFirst = pixelFormat == QVideoFrameFormat::Format_NV12;
                    // Both chroma values share plane 1 as byte pairs, hence x * 2: sample 3 of a
                    // row takes bytes 6 and 7. NV12 puts U first, NV21 V.
                    uchar* pair = frame.bits(1) + y * frame.bytesPerLine(1) + x * 2;
                    pair[uFirst ? 0 : 1] = uchar(block.u);
                    pair[uFirst ? 1 : 0] = uchar(block.v);
                    break;
                }
            }
        }
    }
    // Ends the write mapping, which commits the bytes to the frame and lets the converter map it
    // for reading.
    frame.unmap();
    return frame;
}

// A packed frame whose bytes per pixel come in the order its format names them.
QVideoFrame packedFrame(QVideoFrameFormat::PixelFormat pixelFormat, const std::string& order,
                        const std::array<QColor, kBlocks>& blocks) {
    QVideoFrame frame(QVideoFrameFormat(kFrameSize, pixelFormat));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    for (int y = 0; y < kFrameSize.height(); ++y) {
        for (int x = 0; x < kFrameSize.width(); ++x) {
            const QColor& colour = blocks[blockOf(x, y)];
            uchar* pixel = frame.bits(0) + y * frame.bytesPerLine(0) + x * 4;
            for (std::size_t i = 0; i < order.size(); ++i) {
                const char name = order[i];
                // Both 'A' and 'X' end in the last branch, so alpha is opaque and padding has a
                // fixed value.
                pixel[i] = uchar(name == 'R'   ? colour.red()
                                 : name == 'G' ? colour.green()
                                 : name == 'B' ? colour.blue()
                                               : 0xff);  // alpha or padding
            }
        }
    }
    frame.unmap();
    return frame;
}

// Expected colours in block order: top left, top right, bottom left, bottom right. The YUV arrays
// in the test below must list the same colours in the same places.
const std::array<QColor, kBlocks> kColours{QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0),
                                           QColor(255, 255, 255)};

TEST(VideoFrameImage, EachFormatConvertedOnTheCpuGivesTheFramesColours) {
    using F = QVideoFrameFormat;
    // Red, blue, green and white in the encodings' reference values.
    const std::array<Yuv, kBlocks> bt601{
        {{81, 90, 240}, {41, 240, 110}, {145, 54, 34}, {235, 128, 128}}};
    // Far enough from the BT.601 values to expose a wrong matrix: this red, decoded as BT.601,
    // would come out near 233 instead of 255.
    const std::array<Yuv, kBlocks> bt709{
        {{63, 102, 240}, {32, 240, 118}, {173, 42, 26}, {235, 128, 128}}};
    // Full range puts white at luma 255 where the video range has 235; neutral chroma stays 128 in
    // both.
    const std::array<Yuv, kBlocks> bt601Full{
        {{76, 85, 255}, {29, 255, 107}, {150, 44, 21}, {255, 128, 128}}};
    struct Case {
        const char* name;
        QVideoFrame frame;
    };
    // The untagged frame carries BT.601 values, so it passes only if the converter settles on that
    // matrix for a frame this small.
    const std::vector<Case> cases{
        {"I420 BT.601",
         yuvFrame(F::Format_YUV420P, F::ColorSpace_BT601, F::ColorRange_Video, bt601)},
        {"I420 BT.709",
         yuvFrame(F::Format_YUV420P, F::ColorSpace_BT709, F::ColorRange_Video, bt709)},
        {"I420 untagged, standard definition",
         yuvFrame(F::Format_YUV420P, F::ColorSpace_Undefined, F::ColorRange_Unknown, bt601)},
        {"I420 BT.601 full range",
         yuvFrame(F::Format_YUV420P, F::ColorSpace_BT601, F::ColorRange_Full, bt601Full)},
        {"YV12", yuvFrame(F::Format_YV12, F::ColorSpace_BT601, F::ColorRange_Video, bt601)},
        {"NV12", yuvFrame(F::Format_NV12, F::ColorSpace_BT709, F::ColorRange_Video, bt709)},
        {"NV21", yuvFrame(F::Format_NV21, F::ColorSpace_BT601, F::ColorRange_Video, bt601)},
        {"BGRA", packedFrame(F::Format_BGRA8888, "BGRA", kColours)},
        {"BGRX", packedFrame(F::Format_BGRX8888, "BGRX", kColours)},
        {"RGBA", packedFrame(F::Format_RGBA8888, "RGBA", kColours)},
        {"RGBX", packedFrame(F::Format_RGBX8888, "RGBX", kColours)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(each.frame.isValid());
        // Makes sure the format is one that the converter claims for itself, so that a result from
        // the Qt route cannot pass unnoticed.
        EXPECT_TRUE(convertsOnCpu(each.frame.pixelFormat()));
        const QImage image = videoFrameImage(each.frame);
        ASSERT_EQ(image.size(), kFrameSize);
        for (int y = 0; y < kFrameSize.height(); ++y) {
            for (int x = 0; x < kFrameSize.width(); ++x) {
                const QColor want = kColours[blockOf(x, y)];
                // The three channel differences are added up before the limit applies. BT.601 red
                // (81, 90, 240) decodes to about (254, 0, 0), a sum of 1.
                const QColor got = image.pixelColor(x, y);
                // Reference values are rounded to whole steps.
                EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                              std::abs(got.blue() - want.blue()),
                          6)
                    << "at " << x << "," << y << ": " << got.name().toStdString() << " for "
                    << want.name().toStdString();
            }
        }
    }
}

TEST(VideoFrameImage, AnEmptyFrameGivesNoPictureAndOtherFormatsGoThroughQt) {
    EXPECT_TRUE(videoFrameImage(QVideoFrame()).isNull());
    QVideoFrame packed422(QVideoFrameFormat(kFrameSize, QVideoFrameFormat::Format_UYVY));
    EXPECT_FALSE(convertsOnCpu(packed422.pixelFormat()));
    // Nothing was written to this frame, so its pixels mean nothing and only the size can be
    // compared.
    EXPECT_EQ(videoFrameImage(packed422).size(), kFrameSize);
}

}  // namespace
}  // namespace varnek
