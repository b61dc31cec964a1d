#include "map/kit/map_backdrop.h"

#include "map/kit/device_pixels.h"
#include "map/kit/key_mix.h"
#include "map/kit/map_camera.h"
#include "map/kit/raster_buffers.h"
#include "map/kit/world_wrap.h"
#include "platform/background_thread.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <bit>

namespace varnek {
namespace {

quint64 bitsOf(double value) {
    return std::bit_cast<quint64>(value);
}

}  // namespace

quint64 MapBackdrop::keyFor(const MapCamera& camera, const QList<std::shared_ptr<MapLayer>>& layers,
                            QRgb background, quint64 repaints) {
    quint64 key = mixKey(background, repaints);
    for (const double value :
         {camera.center().latitude, camera.center().longitude, camera.zoom(), camera.size().width(),
          camera.size().height(), camera.pixelRatio()}) {
        key = mixKey(key, bitsOf(value));
    }
    const QList<int> shifts = world_wrap::worldCopyShifts(camera);
    for (const auto& layer : layers) {
        key = mixKey(key, layer->contentVersion());
        for (int k : shifts) {
            if (const std::optional<quint64> drawing =
                    layer->frameKey(world_wrap::cameraForWorldCopy(camera, k))) {
                key = mixKey(key, *drawing);
            }
        }
    }
    return key;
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
    m_key.reset();
    m_image.setDevicePixelRatio(camera.pixelRatio());
    return m_image;
}

void MapBackdrop::copyInto(QPainter& painter) const {
    // The same pixels seen at ratio 1, drawn in device pixels: the raster
    // engine's plain copy of rows, where an image drawn under a scale takes
    // its per-pixel path.
    const QImage pixels(m_image.constBits(), m_image.width(), m_image.height(),
                        m_image.bytesPerLine(), m_image.format());
    const DevicePixels devicePixels(painter);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), pixels);
}

void MapBackdrop::release() {
    m_image = {};
    m_key.reset();
    m_making = {};
    m_makingSize = {};
}

}  // namespace varnek
