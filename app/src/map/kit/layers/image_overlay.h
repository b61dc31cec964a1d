#pragma once

#include "map/kit/layers/image_overlay_layer.h"
#include "map/kit/layers/map_slot.h"
#include "map/kit/projection/lat_lng_bounds.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

namespace varnek {

class MapScene;

// An encoded picture (PNG, JPEG, ...) and the box it covers, edges in any order.
struct EncodedOverlayImage {
    QByteArray bytes{};
    LatLngBounds bounds{};
};

// Decodes the pictures on the worker pool, leaving out those that cannot be decoded; for pictures
// shown again and again, which are then decoded only once.
QCoro::Task<QList<MapOverlayImage>> decodeOverlayImages(QList<EncodedOverlayImage> images);

// Georeferenced pictures in one slot of a map. Pictures are decoded on the worker pool; the
// pictures on screen stay until the next ones are decoded, so a frame change never flashes the
// map bare, and a decode that a newer show or a clear overtook is dropped.
class ImageOverlay : public QObject {
    Q_OBJECT
public:
    ImageOverlay(MapScene& scene, MapSlot slot, QObject* parent = nullptr);
    ~ImageOverlay() override;

    // Pictures that cannot be decoded are left out.
    void show(QList<EncodedOverlayImage> images, double opacity);
    // Pictures decoded ahead, on the map at once; a decode of an earlier show is dropped.
    void showDecoded(QList<MapOverlayImage> images, double opacity);
    // Takes effect at once on the pictures shown and on those still decoding.
    void setOpacity(double opacity);
    // Empties the slot at once.
    void clear();

    bool isDecoding() const { return m_decoding; }
    double opacity() const { return m_opacity; }

Q_SIGNALS:
    // The pictures of the latest show are on the map.
    void shown();

private:
    QCoro::Task<void> decodeAndShow(QList<EncodedOverlayImage> images, quint64 generation);
    void place(QList<MapOverlayImage> images);

    MapScene& m_scene;
    MapSlot m_slot;
    double m_opacity = 1.0;
    quint64 m_generation = 0;
    bool m_decoding = false;
};

}  // namespace varnek
