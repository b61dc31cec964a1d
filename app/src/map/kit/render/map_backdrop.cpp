#include "map/kit/render/map_backdrop.h"

#include "map/kit/projection/map_camera.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/render/device_pixels.h"
#include "map/kit/render/key_mix.h"
#include "map/kit/render/raster_buffers.h"
#include "map/kit/render/same_pixels.h"
#include "platform/background_thread.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace varnek {
namespace {

quint64 bitsOf(double value) {
    return std::bit_cast<quint64>(value);
}

// Far below what moves a pixel, far above what projecting a centre back and forth loses.
constexpr double kPixelTolerance = 1e-6;

bool isNearly(double value, double target) {
    return std::abs(value - target) <= kPixelTolerance;
}

}  // namespace

quint64 MapBackdrop::keyFor(const MapCamera& camera, const QList<std::shared_ptr<MapLayer>>& layers,
                            QRgb background) {
    quint64 key = background;
    for (const double value :
         {camera.center().latitude, camera.center().longitude, camera.zoom(), camera.size().width(),
          camera.size().height(), camera.pixelRatio()}) {
        key = mixKey(key, bitsOf(value));
    }
    const QList<int> shifts = world_wrap::worldCopyShifts(camera);
    for (const auto& layer : layers) {
        key = mixKey(key, layer->drawingVersion());
        for (int k : shifts) {
            if (const std::optional<quint64> drawing =
                    layer->frameKey(world_wrap::cameraForWorldCopy(camera, k))) {
                key = mixKey(key, *drawing);
            }
        }
    }
    return key;
}

std::optional<QPoint> MapBackdrop::wholePixelShift(const MapCamera& from, const MapCamera& to) {
    if (&from.crs() != &to.crs() || from.zoom() != to.zoom() || from.size() != to.size() ||
        from.pixelRatio() != to.pixelRatio()) {
        return std::nullopt;
    }
    const double ratio = to.pixelRatio();
    const QPointF shift = (to.pixelOrigin() - from.pixelOrigin()) * ratio;
    const QPointF whole(std::round(shift.x()), std::round(shift.y()));
    // Cached tiles land on the device pixel nearest to their edge: with the
    // view's origin half a pixel off the grid, tiles left and right of it
    // round away from each other, and a tile kept from an earlier frame may
    // sit a pixel off where a fresh frame puts it.
    const QPointF device = to.pixelOrigin() * ratio;
    const QPointF offGrid(device.x() - std::floor(device.x()), device.y() - std::floor(device.y()));
    if (!isNearly(shift.x(), whole.x()) || !isNearly(shift.y(), whole.y()) ||
        isNearly(offGrid.x(), 0.5) || isNearly(offGrid.y(), 0.5)) {
        return std::nullopt;
    }
    // A move past the view's width or height brings all of it into view,
    // however far it went: a jump across the world at a high zoom would not
    // fit an int.
    const QSizeF view = to.size() * ratio;
    return QPoint(static_cast<int>(std::clamp(whole.x(), -view.width(), view.width())),
                  static_cast<int>(std::clamp(whole.y(), -view.height(), view.height())));
}

bool MapBackdrop::isReadyFor(const MapCamera& camera, QThreadPool& worker) {
    const QSize devicePixels = (camera.size() * camera.pixelRatio()).toSize();
    if (m_image.size() == devicePixels) {
        return true;
    }
    if (m_makingSize == devicePixels) {
        if (!m_making.isFinished()) {
            return false;
        }
        // Taken, not copied: a second reference would make the next change of the image copy it.
        m_image = m_making.takeResult();
        m_making = {};
        m_makingSize = {};
        return true;
    }
    release();
    m_makingSize = devicePixels;
    m_making = QtConcurrent::run(&worker, [devicePixels] {
        background_thread::yieldToUiThread();
        // Apart from the heap, so its memory goes back to the system when released.
        QImage image = RasterBuffers::shared().create(devicePixels, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    });
    return false;
}

QImage& MapBackdrop::begin(const MapCamera& camera) {
    m_held.reset();
    m_origin = {};
    m_image.setDevicePixelRatio(camera.pixelRatio());
    return m_image;
}

QRegion MapBackdrop::scrollBy(QPoint shift) {
    m_held.reset();
    const QSize size = m_image.size();
    m_origin = QPoint(((m_origin.x() + shift.x()) % size.width() + size.width()) % size.width(),
                      ((m_origin.y() + shift.y()) % size.height() + size.height()) % size.height());
    // The view's pixel p now shows what its pixel p + shift showed.
    const QRect view(QPoint(0, 0), size);
    return QRegion(view).subtracted(QRegion(view.translated(-shift)));
}

QList<MapBackdrop::Piece> MapBackdrop::piecesOf(const QRect& part) const {
    // Columns from seamX on, and rows from seamY on, wrap to the image's start.
    const int width = m_image.width();
    const int height = m_image.height();
    const int seamX = width - m_origin.x();
    const int seamY = height - m_origin.y();
    QList<Piece> pieces;
    for (const auto& [columns, dx] :
         {std::pair(QRect(0, 0, seamX, height), m_origin.x()),
          std::pair(QRect(seamX, 0, width - seamX, height), m_origin.x() - width)}) {
        for (const auto& [rows, dy] :
             {std::pair(QRect(0, 0, width, seamY), m_origin.y()),
              std::pair(QRect(0, seamY, width, height - seamY), m_origin.y() - height)}) {
            if (const QRect view = part & columns & rows; !view.isEmpty()) {
                pieces.append({view, QPoint(dx, dy)});
            }
        }
    }
    return pieces;
}

void MapBackdrop::paintPart(const QRect& part,
                            const std::function<void(QPainter&, const QRect&)>& paint) {
    // Seen at ratio 1, so the painter starts in device pixels.
    QImage pixels = samePixels(m_image);
    QPainter painter(&pixels);
    for (const Piece& piece : piecesOf(part)) {
        painter.save();
        painter.setClipRect(piece.view.translated(piece.offset));
        painter.translate(piece.offset);
        paint(painter, piece.view);
        painter.restore();
    }
}

void MapBackdrop::copyInto(QPainter& painter) const {
    // The same pixels seen at ratio 1, drawn in device pixels: the raster
    // engine's plain copy of rows, where an image drawn under a scale takes
    // its per-pixel path.
    const QImage pixels(m_image.constBits(), m_image.width(), m_image.height(),
                        m_image.bytesPerLine(), m_image.format());
    const DevicePixels devicePixels(painter);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const Piece& piece : piecesOf(pixels.rect())) {
        painter.drawImage(piece.view.topLeft(), pixels, piece.view.translated(piece.offset));
    }
}

void MapBackdrop::release() {
    m_image = {};
    m_origin = {};
    m_held.reset();
    m_making = {};
    m_makingSize = {};
}

}  // namespace varnek
