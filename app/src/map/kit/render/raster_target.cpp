/*
 * Decides whether drawing code may write a painter's pixels directly, and gathers what such writes
 * need. The checks run in turn, and the first that fails yields nothing. The clip starts as the
 * whole image and is only narrowed after that, so it stays within the rows behind the returned
 * pointer.
 */
#include "map/kit/render/raster_target.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace varnek {
namespace {

QRect roundedDeviceRect(const QRectF& rect) {
    const QPoint topLeft(static_cast<int>(std::lround(rect.left())),
                         static_cast<int>(std::lround(rect.top())));
    const QPoint bottomRight(static_cast<int>(std::lround(rect.right())),
                             static_cast<int>(std::lround(rect.bottom())));
    // QRect's second corner is inclusive, hence the step back: edges at 10.4 and 20.6 round to 10
    // and 21, which gives pixels 10 to 20.
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}

}  // namespace

std::optional<RasterTarget> rasterTargetOf(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) {
        return std::nullopt;
    }
    // The engine's device, not the painter's: a widget paints into its
    // backing store's image.
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) {
        return std::nullopt;
    }
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied &&
        image->format() != QImage::Format_RGB32) {
        return std::nullopt;
    }
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.opacity() != 1.0) {
        return std::nullopt;
    }
    const QTransform& transform = painter.deviceTransform();
    // Types above TxScale rotate, shear or project. Written as negations, the comparisons turn
    // away NaN as well as zero and mirrored scales.
    if (transform.type() > QTransform::TxScale || !(transform.m11() > 0) ||
        !(transform.m22() > 0)) {
        return std::nullopt;
    }
    QRect clip = image->rect();
    const QRegion system = engine->systemClip();
    // An empty region means no system clip is set. Several rectangles are refused because their
    // bounding box would also cover pixels between them.
    if (!system.isEmpty()) {
        if (system.rectCount() != 1) {
            return std::nullopt;
        }
        clip &= system.boundingRect();
    }
    if (painter.hasClipping()) {
        if (painter.clipRegion().rectCount() > 1) {
            return std::nullopt;
        }
        // The painter reports its clip in user coordinates, so it is mapped to device pixels
        // before the intersection.
        clip &= roundedDeviceRect(transform.mapRect(painter.clipBoundingRect()));
    }
    // The pixels the engine itself writes to: the non-const bits() would
    // copy them away from it if the image were shared.
    return RasterTarget{const_cast<uchar*>(image->constBits()),
                        image->bytesPerLine(),
                        transform.m11(),
                        transform.m22(),
                        transform.dx(),
                        transform.dy(),
                        clip};
}

}  // namespace varnek
