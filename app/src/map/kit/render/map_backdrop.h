#pragma once

#include "map/kit/layers/map_layer.h"
#include "map/kit/projection/map_camera.h"

#include <QFuture>
#include <QImage>
#include <QPoint>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QThreadPool;

namespace varnek {

// A picture of the layers the backdrop holds: its key (MapBackdrop::keyFor) and camera.
struct StillPicture {
    quint64 key;
    MapCamera camera;
};

// The layers under the lowest changing one, composed into one opaque image in
// device pixels. While none of them changes, a frame copies it in one pass of
// rows instead of blending tiles, labels and stations anew: at pixel ratio 2
// those blends are most of a frame. When the
// camera moves by whole device pixels and the layers are anchored to the map,
// the pixels stay where they are and only those that come into view are
// painted: the image is a torus whose origin moves with the map, so a scroll
// moves no pixels, and the copy into the view is up to four blits.
class MapBackdrop {
public:
    // What the pixels of the layers depend on: the camera (and so its world
    // copies), the background, and each layer's drawing version and drawing
    // under the camera.
    static quint64 keyFor(const MapCamera& camera, const QList<std::shared_ptr<MapLayer>>& layers,
                          QRgb background);
    // The move in device pixels from one camera's view to the other's when it
    // is whole and changes nothing else; none otherwise.
    static std::optional<QPoint> wholePixelShift(const MapCamera& from, const MapCamera& to);

    bool holds(quint64 key) const { return m_held && m_held->key == key; }
    // The picture the pixels show; none when they are not to be trusted.
    const std::optional<StillPicture>& held() const { return m_held; }
    // Whether an image of the camera's size is at hand to compose into; if
    // not, one is made on the worker. Memory touched for the first time is
    // slow: the 33 MB of a 1920 × 1080 view at ratio 2 took over 100 ms on a
    // virtual machine, far past a frame, so the worker touches it all first.
    bool isReadyFor(const MapCamera& camera, QThreadPool& worker);
    // The image to compose the whole view into, scaled for the camera; what it held is forgotten.
    QImage& begin(const MapCamera& camera);
    // Moves the pixels held with the map by the shift, in device pixels of the
    // view, and returns the view's pixels that came into view; until kept
    // again, the pixels are not trusted.
    QRegion scrollBy(QPoint shift);
    // Paints a rectangle of the view's device pixels into the image: the
    // function is called for each piece the torus splits it into, with the
    // painter drawing the view's device pixels at their places in the image,
    // clipped to the piece.
    void paintPart(const QRect& part, const std::function<void(QPainter&, const QRect&)>& paint);
    // The image holds the picture's pixels from now on.
    void keep(const StillPicture& picture) { m_held = picture; }
    // Copies the composed pixels over the whole view.
    void copyInto(QPainter& painter) const;
    // Gives the image's memory back.
    void release();
    qint64 bytes() const { return m_image.sizeInBytes(); }

private:
    // A part of the view that the torus does not split, and where it lies in the image.
    struct Piece {
        QRect view;
        QPoint offset;  // image pixel minus view pixel
    };
    QList<Piece> piecesOf(const QRect& part) const;

    QImage m_image;   // device pixels, at the camera's ratio for the layers painting into it
    QPoint m_origin;  // the image pixel that shows the view's top-left device pixel
    std::optional<StillPicture> m_held;
    QFuture<QImage> m_making;
    QSize m_makingSize;  // empty while nothing is being made
};

}  // namespace varnek
