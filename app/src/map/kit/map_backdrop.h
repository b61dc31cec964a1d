#pragma once

#include "map/kit/map_layer.h"

#include <QFuture>
#include <QImage>

#include <memory>
#include <optional>

class QPainter;
class QThreadPool;

namespace varnek {

class MapCamera;

// The layers under the lowest moving one, composed into one opaque image in
// device pixels. While nothing under the moving layers changes, a frame
// copies it in one pass of rows instead of blending tiles, labels and
// stations anew: at pixel ratio 2 those blends are most of a frame.
class MapBackdrop {
public:
    // What the pixels of the layers depend on: the camera (and so its world
    // copies), the background, each layer's content and drawing under the
    // camera, and the scene's repaints of drawings that changed in place.
    static quint64 keyFor(const MapCamera& camera, const QList<std::shared_ptr<MapLayer>>& layers,
                          QRgb background, quint64 repaints);

    bool holds(quint64 key) const { return m_key == key; }
    // Whether an image of the camera's size is at hand to compose into; if
    // not, one is made on the worker. Memory touched for the first time is
    // slow: the 33 MB of a 1920 × 1080 view at ratio 2 took over 100 ms on a
    // virtual machine, far past a frame, so the worker touches it all first.
    bool isReadyFor(const MapCamera& camera, QThreadPool& worker);
    // The image to compose into, scaled for the camera; what it held is forgotten.
    QImage& begin(const MapCamera& camera);
    // The image holds the pixels of key from now on.
    void keep(quint64 key) { m_key = key; }
    // Copies the composed pixels over the whole view.
    void copyInto(QPainter& painter) const;
    // Gives the image's memory back.
    void release();
    qint64 bytes() const { return m_image.sizeInBytes(); }

private:
    QImage m_image;  // device pixels, at the camera's ratio for the layers painting into it
    std::optional<quint64> m_key;
    QFuture<QImage> m_making;
    QSize m_makingSize;  // empty while nothing is being made
};

}  // namespace varnek
