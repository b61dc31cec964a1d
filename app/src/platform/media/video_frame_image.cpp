/*
 * Turns a decoded video frame into an RGB32 image that owns its pixels. videoFrameImage maps the
 * frame into memory, converts it while mapped and unmaps it again; formats not handled here, and
 * frames that cannot be mapped, go to Qt's own conversion. For 4:2:0 frames the colour factors are
 * worked out once per frame as integers, which keeps the loop over the pixels free of floating
 * point. convertsOnCpu decides which route a format takes, so it must agree with the switch in
 * convertMapped.
 */
#include "platform/media/video_frame_image.h"

#include <QVideoFrameFormat>

#include <algorithm>
#include <cmath>

namespace varnek {

namespace {

// Fixed-point factors (scaled by 2^16) turning Y'CbCr samples into R'G'B'.
struct YuvMatrix {
    // Subtracted from each Y sample before scaling: the code value that stands for black.
    int lumaOffset;
    int luma;
    int redFromV;
    // Both green factors are stored as positive numbers and subtracted in convertYuv420.
    int greenFromU;
    int greenFromV;
    int blueFromU;
};

// Sixteen fraction bits leave ample room in a 32-bit int: the largest sum, a blue one in
// limited-range BT.2020, is about 36 million.
constexpr int kFixedShift = 16;
constexpr double kFixedOne = 1 << kFixedShift;

YuvMatrix yuvMatrix(const QVideoFrameFormat& format) {
    // The BT.709 weights of red and blue in luma; they also serve any tagged colour space that is
    // not handled below.
    double kr = 0.2126;
    double kb = 0.0722;
    QVideoFrameFormat::ColorSpace space = format.colorSpace();
    // An untagged frame 576 lines high thus gets the BT.601 weights, one of 720 lines those of
    // BT.709.
    if (space == QVideoFrameFormat::ColorSpace_Undefined) {
        // As decoders assume for an untagged stream: standard definition came before BT.709.
        space = format.frameHeight() <= 576 ? QVideoFrameFormat::ColorSpace_BT601
                                            : QVideoFrameFormat::ColorSpace_BT709;
    }
    if (space == QVideoFrameFormat::ColorSpace_BT601) {
        kr = 0.299;
        kb = 0.114;
    } else if (space == QVideoFrameFormat::ColorSpace_BT2020) {
        kr = 0.2627;
        kb = 0.0593;
    }
    // The three weights add up to 1, so green's follows from the other two.
    const double kg = 1.0 - kr - kb;
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    // Limited range puts luma in 16 to 235 (219 steps) and chroma in 224 steps; both are stretched
    // to 255. The luma factor becomes 76309, so Y 235 gives 219 * 76309, which rounds to 255, and
    // Y 16 gives 0.
    const double lumaScale = full ? 1.0 : 255.0 / 219.0;
    const double chromaScale = full ? 1.0 : 255.0 / 224.0;
    // Rounded, not truncated: redFromV for limited-range BT.601 is 1.402 * 255 / 224 = 1.59603,
    // stored as 104597.
    const auto fixed = [](double value) { return int(std::lround(value * kFixedOne)); };
    return {
        .lumaOffset = full ? 0 : 16,
        .luma = fixed(lumaScale),
        .redFromV = fixed(2.0 * (1.0 - kr) * chromaScale),
        .greenFromU = fixed(2.0 * kb * (1.0 - kb) / kg * chromaScale),
        .greenFromV = fixed(2.0 * kr * (1.0 - kr) / kg * chromaScale),
        .blueFromU = fixed(2.0 * (1.0 - kb) * chromaScale),
    };
}

// Adding half of the scale before the shift rounds to the nearest integer. The clamp is needed
// because samples can lie outside the nominal range: a limited-range Y of 10 gives a negative sum,
// which would wrap to a bright value in a uchar.
uchar clampedChannel(int fixedValue) {
    return uchar(std::clamp((fixedValue + (1 << (kFixedShift - 1))) >> kFixedShift, 0, 255));
}

// Where a 4:2:0 frame's samples lie in the mapped planes. Along a row, one chroma component's
// samples lie chromaStep bytes apart (2 when U and V are interleaved).
struct Yuv420Planes {
    const uchar* y;
    int yStride;
    // Each points at its component's first sample; with interleaved chroma the two are one byte
    // apart in the same plane.
    const uchar* u;
    const uchar* v;
    // One stride serves both components, so planar U and V rows must be equally long in memory.
    int chromaStride;
    int chromaStep;
};

QImage convertYuv420(const Yuv420Planes& planes, QSize size, const YuvMatrix& m) {
    QImage image(size, QImage::Format_RGB32);
    for (int row = 0; row < size.height(); ++row) {
        // Rows are found by stride, not width, since a decoder may pad them.
        const uchar* y = planes.y + row * planes.yStride;
        // A block of two by two pixels shares one chroma pair, so rows 4 and 5 both read chroma
        // row 2.
        const int chromaRow = (row / 2) * planes.chromaStride;
        const uchar* u = planes.u + chromaRow;
        const uchar* v = planes.v + chromaRow;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < size.width(); ++x) {
            // Pixels 6 and 7 share chroma sample 3: byte 3 of a planar row, byte 6 of an
            // interleaved one.
            const int chroma = (x / 2) * planes.chromaStep;
            const int luma = (y[x] - m.lumaOffset) * m.luma;
            // Chroma is stored around 128; with both samples at 128 the colour terms vanish and
            // the pixel is grey.
            const int cb = u[chroma] - 128;
            const int cr = v[chroma] - 128;
            out[x] = qRgb(clampedChannel(luma + m.redFromV * cr),
                          clampedChannel(luma - m.greenFromU * cb - m.greenFromV * cr),
                          clampedChannel(luma + m.blueFromU * cb));
        }
    }
    return image;
}

// The frame's planes, read while it is mapped.
QImage convertMapped(const QVideoFrame& frame) {
    const QVideoFrameFormat format = frame.surfaceFormat();
    const QSize size = frame.size();
    // These pointers hold only until the caller unmaps the frame, so no result may keep one.
    const auto plane = [&](int index) { return frame.bits(index); };
    switch (format.pixelFormat()) {
        case QVideoFrameFormat::Format_YUV420P:
        case QVideoFrameFormat::Format_YV12: {
            const bool uFirst = format.pixelFormat() == QVideoFrameFormat::Format_YUV420P;
            // The two formats differ only in plane order: YV12 stores V before U.
            return convertYuv420({.y = plane(0),
                                  .yStride = frame.bytesPerLine(0),
                                  .u = plane(uFirst ? 1 : 2),
                                  .v = plane(uFirst ? 2 : 1),
                                  .chromaStride = frame.bytesPerLine(1),
                                  .chromaStep = 1},
                                 size, yuvMatrix(format));
        }
        case QVideoFrameFormat::Format_NV12:
        case QVideoFrameFormat::Format_NV21: {
            const bool uFirst = format.pixelFormat() == QVideoFrameFormat::Format_NV12;
            // Both components share plane 1. NV12 pairs start with U and NV21 pairs with V, so
            // only the starting byte changes.
            return convertYuv420({.y = plane(0),
                                  .yStride = frame.bytesPerLine(0),
                                  .u = plane(1) + (uFirst ? 0 : 1),
                                  .v = plane(1) + (uFirst ? 1 : 0),
                                  .chromaStride = frame.bytesPerLine(1),
                                  .chromaStep = 2},
                                 size, yuvMatrix(format));
        }
        default: {
            // Packed RGB: the mapped bytes are a QImage already; copied before they are unmapped.
            const QImage packed(
                plane(0), size.width(), size.height(), frame.bytesPerLine(0),
                QVideoFrameFormat::imageFormatFromPixelFormat(format.pixelFormat()));
            // Converting an image to the format it already has returns a shallow copy still
            // pointing at the mapped bytes, hence the explicit copy for RGB32.
            return packed.format() == QImage::Format_RGB32
                       ? packed.copy()
                       : packed.convertToFormat(QImage::Format_RGB32);
        }
    }
}

}  // namespace

// A YUV format added here needs its own case in convertMapped, or it would reach the packed RGB
// branch with no matching image format.
bool convertsOnCpu(QVideoFrameFormat::PixelFormat format) {
    switch (format) {
        case QVideoFrameFormat::Format_YUV420P:
        case QVideoFrameFormat::Format_YV12:
        case QVideoFrameFormat::Format_NV12:
        case QVideoFrameFormat::Format_NV21:
            return true;
        default:
            // The remaining formats qualify when QImage has an equal pixel layout.
            return QVideoFrameFormat::imageFormatFromPixelFormat(format) != QImage::Format_Invalid;
    }
}

QImage videoFrameImage(QVideoFrame frame) {
    // An empty frame holds no format: asking it for one crashes.
    if (!frame.isValid()) {
        return {};
    }
    if (!convertsOnCpu(frame.pixelFormat()) || !frame.map(QVideoFrame::ReadOnly)) {
        // Also taken when mapping fails, even for a format that could be converted here.
        return frame.toImage();
    }
    // The image has its own pixels by the time it returns, so unmapping cannot pull them away.
    QImage image = convertMapped(frame);
    frame.unmap();
    return image;
}

}  // namespace varnek
