#include "map/kit/render/scaled_copy.h"

#include "map/kit/render/raster_target.h"

#include <QImage>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnek::scaled_copy {
namespace {

// The index of the pixel of a row of `count` whose extent holds `position`.
int pixelUnder(double position, int count) {
    return std::clamp(static_cast<int>(std::floor(position)), 0, count - 1);
}

// Four pixels an iteration: Qt's loop steps one pixel and recomputes its
// source position each time, and that bookkeeping, not memory, bounds it.
void copyColumns(QRgb* __restrict line, const QRgb* __restrict source,
                 const int* __restrict columns, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const QRgb a = source[columns[i]];
        const QRgb b = source[columns[i + 1]];
        const QRgb c = source[columns[i + 2]];
        const QRgb d = source[columns[i + 3]];
        line[i] = a;
        line[i + 1] = b;
        line[i + 2] = c;
        line[i + 3] = d;
    }
    for (; i < count; ++i) {
        line[i] = source[columns[i]];
    }
}

}  // namespace

bool draw(QPainter& painter, const QRectF& target, const QImage& image, const QRect& part) {
    if (image.format() != QImage::Format_RGB32 || image.isNull()) {
        return false;
    }
    const std::optional<RasterTarget> raster = rasterTargetOf(painter);
    if (!raster || raster->scaleX != 1.0 || raster->scaleY != 1.0 ||
        raster->dx != std::round(raster->dx) || raster->dy != std::round(raster->dy)) {
        return false;
    }
    const QPoint shift(static_cast<int>(raster->dx), static_cast<int>(raster->dy));
    const QRectF placed = target.translated(shift);
    if (!(placed.width() > 0.0) || !(placed.height() > 0.0)) {
        return true;
    }
    // The pixels whose centres lie in the target.
    const QRect centred(QPoint(static_cast<int>(std::ceil(placed.left() - 0.5)),
                               static_cast<int>(std::ceil(placed.top() - 0.5))),
                        QPoint(static_cast<int>(std::ceil(placed.right() - 0.5)) - 1,
                               static_cast<int>(std::ceil(placed.bottom() - 0.5)) - 1));
    const QRect pixels = centred & part.translated(shift) & raster->clip;
    if (pixels.isEmpty()) {
        return true;
    }
    const double perX = image.width() / placed.width();
    const double perY = image.height() / placed.height();
    QVarLengthArray<int, 4096> columns(pixels.width());
    for (int i = 0; i < pixels.width(); ++i) {
        columns[i] = pixelUnder((pixels.left() + i + 0.5 - placed.left()) * perX, image.width());
    }
    const size_t rowBytes = size_t(pixels.width()) * sizeof(QRgb);
    int previousRow = -1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        uchar* line = raster->bits + raster->bytesPerLine * y + pixels.left() * sizeof(QRgb);
        const int row = pixelUnder((y + 0.5 - placed.top()) * perY, image.height());
        // Scaled up, most rows repeat the one above: a copy of that row is
        // several times faster than picking its pixels again.
        if (row == previousRow) {
            std::memcpy(line, line - raster->bytesPerLine, rowBytes);
            continue;
        }
        copyColumns(reinterpret_cast<QRgb*>(line),
                    reinterpret_cast<const QRgb*>(image.constScanLine(row)), columns.data(),
                    pixels.width());
        previousRow = row;
    }
    return true;
}

}  // namespace varnek::scaled_copy
