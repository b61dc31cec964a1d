#pragma once

#include <QList>
#include <QPointF>

#include <memory>
#include <vector>

#include "map/kit/map_camera.h"
#include "map/layers/station_badge.h"
#include "map/layers/station_badge_image_cache.h"

class QPainter;

namespace varnek {

// Draws badges as copies of their tone's raster, scaled with the station
// symbols' zoom factor; badges more than 64 px outside the view are skipped.
// Nothing is allocated per badge while painting.
class StationBadgePainter {
public:
    static constexpr double kCullMarginPx = 64.0;

    StationBadgePainter(std::shared_ptr<const QList<StationBadge>> badges, StationBadgeLook look,
                        const MapCamera& camera);

    // camera: the one of the world copy being drawn; its pixel ratio picks the rasters.
    void paint(QPainter& painter, const MapCamera& camera) const;
    // Unless the badge list is the same object and the camera, the ratio, the
    // text scale, the direction and the base style are equal.
    bool shouldRepaint(const StationBadgePainter& previous) const;

    const QList<StationBadge>& badges() const { return *m_badges; }
    const StationBadgeLook& look() const { return m_look; }

private:
    std::shared_ptr<const QList<StationBadge>> m_badges;
    StationBadgeLook m_look;
    MapCamera m_camera;
    std::vector<QPointF> m_zoomZero;  // the badges' positions projected at zoom 0
};

}  // namespace varnek
