/*
 * Fills one map slot with pictures, decoding encoded ones on the worker pool first. Each show, and
 * each clear, raises a generation number, and a decode that resumes with an older number drops its
 * result. The opacity is kept in the object rather than in the running decode, so a change made
 * meanwhile applies when the pictures arrive.
 */
#include "map/kit/layers/image_overlay.h"

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "async/worker_pool.h"
#include "map/kit/layers/image_overlay_layer.h"
#include "map/kit/render/map_log.h"
#include "map/kit/render/map_scene.h"

#include <QImage>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace varnek {
namespace {

QList<MapOverlayImage> decodeAll(const QList<EncodedOverlayImage>& images) {
    QList<MapOverlayImage> decoded;
    decoded.reserve(images.size());
    for (const EncodedOverlayImage& image : images) {
        QImage picture = QImage::fromData(image.bytes);
        if (picture.isNull()) {
            qCWarning(lcMap).noquote()
                << "Overlay picture of" << image.bytes.size() << "bytes does not decode";
            // Later pictures move up, so results cannot be matched to the input by index.
            continue;
        }
        decoded.append(
            {picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), image.bounds});
    }
    return decoded;
}

}  // namespace

QCoro::Task<QList<MapOverlayImage>> decodeOverlayImages(QList<EncodedOverlayImage> images) {
    co_return co_await QtConcurrent::run(&worker::pool(), decodeAll, std::move(images));
}

ImageOverlay::ImageOverlay(MapScene& scene, MapSlot slot, QObject* parent)
    : QObject(parent), m_scene(scene), m_slot(slot) {}

ImageOverlay::~ImageOverlay() = default;

void ImageOverlay::show(QList<EncodedOverlayImage> images, double opacity) {
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    m_decoding = true;
    startUnawaited(QStringLiteral("overlay decode"),
                   decodeAndShow(std::move(images), ++m_generation));
}

QCoro::Task<void> ImageOverlay::decodeAndShow(QList<EncodedOverlayImage> images,
                                              quint64 generation) {
    const AliveGuard alive(this);
    QList<MapOverlayImage> decoded = co_await decodeOverlayImages(std::move(images));
    // The alive test comes first because m_generation must not be read once the object is gone.
    // After two quick shows numbered 1 and 2, the first decode finds 2 here and stops, leaving
    // m_decoding to the second.
    if (!alive || generation != m_generation) {
        co_return;
    }
    place(std::move(decoded));
}

void ImageOverlay::showDecoded(QList<MapOverlayImage> images, double opacity) {
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    ++m_generation;
    place(std::move(images));
}

void ImageOverlay::place(QList<MapOverlayImage> images) {
    // Cleared before the signal, so a slot connected to shown() sees isDecoding() as false.
    m_decoding = false;
    m_scene.setLayers(m_slot, {std::make_shared<ImageOverlayLayer>(std::move(images), m_opacity)});
    Q_EMIT shown();
}

void ImageOverlay::setOpacity(double opacity) {
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    const MapLayerList& layers = m_scene.layers(m_slot);
    // With nothing on the map, the stored value waits for the next place().
    if (layers.isEmpty()) {
        return;
    }
    const auto* current = dynamic_cast<const ImageOverlayLayer*>(layers.first().get());
    // The layer is replaced, not changed, and an equal opacity does not cause a new one.
    if (current != nullptr && current->opacity() != m_opacity) {
        m_scene.setLayers(m_slot,
                          {std::make_shared<ImageOverlayLayer>(current->images(), m_opacity)});
    }
}

void ImageOverlay::clear() {
    // Drops a decode still running, which would otherwise fill the slot again.
    ++m_generation;
    m_decoding = false;
    m_scene.setLayers(m_slot, {});
}

}  // namespace varnek
