#pragma once

#include <QImage>
#include <QVideoFrame>

namespace varnek {

// The picture of a video frame as a 32-bit RGB image, or a null image for an empty frame.
// Planar 4:2:0 YUV (I420, YV12, NV12, NV21) and the packed RGB formats a QImage can hold are
// converted here on the CPU. Qt's own conversion, kept for every other format, sets up a
// graphics context the first time a process uses it: seconds on a software renderer.
QImage videoFrameImage(QVideoFrame frame);

// Whether videoFrameImage converts this format itself rather than through Qt.
bool convertsOnCpu(QVideoFrameFormat::PixelFormat format);

}  // namespace varnek
