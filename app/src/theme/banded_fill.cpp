#include "theme/banded_fill.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace varnek {
namespace {

// Rows of device pixels per band of a shape's fill: the corners of a box at 4x
// still give the raster engine too few spans per band to go to its pool.
constexpr double kShapeBandRows = 8;
// Rows per band of an image: one span a row, or three where anti-aliased edges
// cut the row, stay below the pool's threshold.
constexpr double kImageBandRows = 24;

bool drawsOnRaster(const QPainter& painter) {
    return painter.paintEngine() != nullptr &&
           painter.paintEngine()->type() == QPaintEngine::Raster &&
           painter.deviceTransform().type() <= QTransform::TxScale;
}

// Band edges on whole device rows, so each row belongs to exactly one band.
template <class Draw>
void drawInBands(QPainter& painter, const QRectF& box, double bandRows, const Draw& draw) {
    const QTransform toDevice = painter.deviceTransform();
    const QRectF onDevice = toDevice.mapRect(box);
    const QTransform fromDevice = toDevice.inverted();
    for (double row = std::floor(onDevice.top()); row < onDevice.bottom(); row += bandRows) {
        painter.save();
        const QRectF band(onDevice.left() - 1, row, onDevice.width() + 2, bandRows);
        painter.setClipRect(fromDevice.mapRect(band), Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

}  // namespace

void fillRoundedBox(QPainter& painter, const QRectF& box, double radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (drawsOnRaster(painter)) {
        drawInBands(painter, box, kShapeBandRows,
                    [&] { painter.drawRoundedRect(box, radius, radius); });
    } else {
        painter.drawRoundedRect(box, radius, radius);
    }
    painter.restore();
}

void drawImageStretched(QPainter& painter, const QRectF& target, const QImage& image) {
    // Unscaled, or scaled without smoothing, the engine copies rows itself.
    const QRectF onDevice = painter.deviceTransform().mapRect(target);
    const bool sameSize = onDevice.size() == QSizeF(image.size());
    if (!drawsOnRaster(painter) || sameSize ||
        !painter.testRenderHint(QPainter::SmoothPixmapTransform) ||
        onDevice.height() <= kImageBandRows) {
        painter.drawImage(target, image);
        return;
    }
    drawInBands(painter, target, kImageBandRows, [&] { painter.drawImage(target, image); });
}

}  // namespace varnek
