#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "map/kit/layers/map_layer.h"
#include "map/layers/stations/station_badge_painter.h"

namespace varnek {

// The intensity badges of the station layer: one live drawing with no
// pointer input, described to assistive technology by the count of badges
// per class ("地图震度图标：震度1 2 个、…").
class StationBadgeLayer final : public MapLayer {
public:
    // Warms the raster cache for every distinct tone and shape of the list.
    StationBadgeLayer(
        std::shared_ptr<const QList<StationBadge>> badges, StationBadgeLook look,
        const MapCamera& camera,
        std::shared_ptr<StationBadgeSprites> sprites = std::make_shared<StationBadgeSprites>());

    // The prefix and one "震度<label> <count> 个" per label, in order of first
    // occurrence, joined by "、".
    static QString semanticsLabel(const QList<StationBadge>& badges);

    void paint(QPainter& painter, const MapCamera& camera) const override;
    void paintWhileZooming(QPainter& painter, const MapCamera& camera) const override;
    QStringList accessibleLabels() const override { return {m_label}; }
    // Each badge is drawn at its station's point, whatever the camera shows.
    bool isAnchoredToMap() const override { return true; }

    const StationBadgePainter& painter() const { return m_painter; }

private:
    StationBadgePainter m_painter;
    QString m_label;
};

}  // namespace varnek
