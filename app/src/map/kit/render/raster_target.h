#pragma once

#include <QRect>
#include <QtGlobal>

#include <optional>

class QPainter;

namespace varnek {

// The pixels a painter's raster engine writes, for drawing code that writes
// them itself where Qt's general path is slow: the image's rows, the map from
// user space to its pixels, and the pixels that may change.
struct RasterTarget {
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double dx = 0.0;
    double dy = 0.0;
    QRect clip;
};

// None unless the painter draws with the raster engine into a 32-bit
// premultiplied or RGB image, source-over at full opacity, under a transform
// that only scales (by positive factors) and translates, clipped by at most a
// rectangle.
std::optional<RasterTarget> rasterTargetOf(QPainter& painter);

}  // namespace varnek
