#pragma once

#include "map/kit/layers/map_layer.h"
#include "map/kit/projection/lat_lng_bounds.h"

#include <QImage>
#include <QList>

namespace varnek {

// A decoded picture and the box it covers; the box's edges may come in any order.
struct MapOverlayImage {
    QImage image{};
    LatLngBounds bounds{};
};

// Pictures stretched over their boxes at one opacity, later pictures on top. Live: a picture
// that changes every few hundred milliseconds is not worth rasterising into tiles.
class ImageOverlayLayer final : public MapLayer {
public:
    ImageOverlayLayer(QList<MapOverlayImage> images, double opacity);

    void paint(QPainter& painter, const MapCamera& camera) const override;
    bool isAnchoredToMap() const override { return true; }

    const QList<MapOverlayImage>& images() const { return m_images; }
    double opacity() const { return m_opacity; }

    // The box from its south-west to its north-east corner, whatever order its edges came in.
    static LatLngBounds ordered(const LatLngBounds& bounds);

private:
    QList<MapOverlayImage> m_images;
    double m_opacity;
};

}  // namespace varnek
