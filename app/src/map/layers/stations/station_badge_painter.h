#pragma once

#include <QImage>
#include <QList>
#include <QPointF>

#include <array>
#include <memory>
#include <vector>

#include "map/kit/map_camera.h"
#include "map/layers/stations/station_badge.h"
#include "map/layers/stations/station_badge_image_cache.h"

class QPainter;

namespace varnek {

// Draws badges as copies of their tone's raster, scaled with the station
// symbols' zoom factor; badges more than 64 px outside the view are skipped.
// The raster of each tone is resampled once to the size it is drawn at, so a
// badge costs one unscaled image copy and nothing is allocated per badge.
// Live layers paint on the UI thread only, which the resampled sprites rely on.
class StationBadgePainter {
public:
    static constexpr double kCullMarginPx = 64.0;
    static constexpr size_t kToneCount = 10;

    StationBadgePainter(std::shared_ptr<const QList<StationBadge>> badges, StationBadgeLook look,
                        const MapCamera& camera);

    // camera: the one of the world copy being drawn; its pixel ratio picks the rasters.
    void paint(QPainter& painter, const MapCamera& camera) const;
    // Unless the badge list is the same object and the camera, the ratio, the
    // text scale, the direction and the base style are equal.
    bool shouldRepaint(const StationBadgePainter& previous) const;

    const QList<StationBadge>& badges() const { return *m_badges; }
    const StationBadgeLook& look() const { return m_look; }

    // The place of a badge's tone and shape in tables of 2 x kToneCount entries.
    static size_t toneSlot(const StationBadge& badge);

private:
    const QImage& sprite(const StationBadge& badge, double scale, double ratio) const;

    std::shared_ptr<const QList<StationBadge>> m_badges;
    StationBadgeLook m_look;
    MapCamera m_camera;
    std::vector<QPointF> m_zoomZero;  // the badges' positions projected at zoom 0
    // Per tone and shape: the raster at the drawn size in device pixels.
    mutable std::array<QImage, 2 * kToneCount> m_sprites{};
    mutable double m_spriteScale = 0.0;
    mutable double m_spriteRatio = 0.0;
};

}  // namespace varnek
