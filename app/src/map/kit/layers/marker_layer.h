#pragma once

#include "map/kit/layers/map_layer.h"
#include "map/kit/layers/map_marker.h"

#include <QRectF>

namespace varnek {

// Fixed-size pictures centred on their points; later markers lie on top.
class MarkerLayer final : public MapLayer {
public:
    explicit MarkerLayer(QList<MapMarker> markers);

    void paint(QPainter& painter, const MapCamera& camera) const override;
    bool handlePointer(const MapPointerEvent& event, const MapCamera& camera) override;
    QString tooltipAt(const MapCamera& camera, const QPointF& screen) const override;
    QStringList accessibleLabels() const override;
    // A marker paints inside its box, which follows its point.
    bool isAnchoredToMap() const override { return true; }

private:
    QRectF boxOf(const MapMarker& marker, const MapCamera& camera) const;
    // Index of the topmost marker under the point that passes the filter; -1 when none.
    qsizetype topmostAt(const MapCamera& camera, const QPointF& screen, bool tappableOnly) const;

    QList<MapMarker> m_markers;
};

}  // namespace varnek
