#include "theme/banded_fill.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace varnek {
namespace {

// Rows of device pixels per band: the corners of a box at 4x still give the
// raster engine too few spans per band to go to its pool.
constexpr double kBandRows = 8;

}  // namespace

void fillRoundedBox(QPainter& painter, const QRectF& box, double radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QTransform toDevice = painter.deviceTransform();
    const bool banded = painter.paintEngine() != nullptr &&
                        painter.paintEngine()->type() == QPaintEngine::Raster &&
                        toDevice.type() <= QTransform::TxScale;
    if (!banded) {
        painter.drawRoundedRect(box, radius, radius);
        painter.restore();
        return;
    }
    // Band edges on whole device rows, so each row belongs to exactly one band.
    const QRectF onDevice = toDevice.mapRect(box);
    const QTransform fromDevice = toDevice.inverted();
    for (double row = std::floor(onDevice.top()); row < onDevice.bottom(); row += kBandRows) {
        painter.save();
        const QRectF band(onDevice.left() - 1, row, onDevice.width() + 2, kBandRows);
        painter.setClipRect(fromDevice.mapRect(band), Qt::IntersectClip);
        painter.drawRoundedRect(box, radius, radius);
        painter.restore();
    }
    painter.restore();
}

}  // namespace varnek
