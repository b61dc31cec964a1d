#pragma once

#include "map/kit/map_circle.h"
#include "map/kit/map_layer.h"

#include <QHash>
#include <QImage>

#include <mutex>
#include <vector>

namespace varnek {

// Screen-sized dots; live unless told otherwise, since dots usually move with data.
// Each look (radius, colours, border, device ratio) is rasterised once into a
// small sprite, and every dot of that look is a copy of it: thousands of dots
// a frame cost image copies, not thousands of antialiased ellipse outlines.
class CircleLayer final : public MapLayer {
public:
    explicit CircleLayer(QList<MapCircle> circles, MapLayerCaching caching = MapLayerCaching::Live);

    void paint(QPainter& painter, const MapCamera& camera) const override;
    QList<QVariant> hitTest(const MapCamera& camera, const QPointF& screen) const override;

private:
    struct SpriteKey {
        double radius;
        QRgb fill;
        QRgb border;
        double borderWidth;
        double ratio;
        friend bool operator==(const SpriteKey&, const SpriteKey&) = default;
        friend size_t qHash(const SpriteKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.radius, key.fill, key.border, key.borderWidth, key.ratio);
        }
    };
    // A copy that shares the cached pixels, safe while another thread adds looks.
    QImage sprite(const MapCircle& circle, double ratio) const;

    QList<MapCircle> m_circles;
    // A cached layer paints on several workers at once.
    mutable std::mutex m_spritesMutex;
    mutable QHash<SpriteKey, QImage> m_sprites;
    std::vector<QPointF> m_zoomZero;  // projected centres; NaN for points that are not finite
};

}  // namespace varnek
