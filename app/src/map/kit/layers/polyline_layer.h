#pragma once

#include "map/kit/layers/map_layer.h"
#include "map/kit/layers/map_polyline.h"
#include "map/kit/projection/projected_ring.h"

#include <functional>
#include <vector>

namespace varnek {

// What a polyline layer reports when a tap lands on its lines.
struct MapHitResult {
    QList<QVariant> hitValues{};
    QPointF screen{};
};

struct PolylineLayerOptions {
    MapLayerCaching caching = MapLayerCaching::Cached;
    // A tap this far (logical px) from a line, or within half its width, hits it.
    double minimumHitbox = 10.0;
    // Lines whose box lies further than this outside the view are not drawn.
    double cullingMargin = 10.0;
    // Told about every tap that hits at least one line; the tap still goes on.
    std::function<void(const MapHitResult&)> onHit{};
};

class PolylineLayer final : public MapLayer {
public:
    explicit PolylineLayer(QList<MapPolyline> lines, PolylineLayerOptions options = {});

    void paint(QPainter& painter, const MapCamera& camera) const override;
    QList<QVariant> hitTest(const MapCamera& camera, const QPointF& screen) const override;
    bool handlePointer(const MapPointerEvent& event, const MapCamera& camera) override;
    bool isAnchoredToMap() const override { return true; }

private:
    QList<MapPolyline> m_lines;
    std::vector<ProjectedRing> m_projected;  // same order as m_lines
    PolylineLayerOptions m_options;
};

}  // namespace varnek
