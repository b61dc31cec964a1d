#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>

#include <array>
#include <memory>
#include <vector>

#include "map/kit/projection/map_camera.h"
#include "map/layers/stations/station_badge.h"
#include "map/layers/stations/station_badge_image_cache.h"

class QPainter;

namespace varnek {

// The badge rasters of each tone and shape resampled to the size they are
// drawn at, for one look, symbol scale and pixel ratio. The painters a view
// makes one after another share it: a pan makes a new painter every frame at
// the same scale and then resamples nothing. Live layers paint on the UI
// thread only, which this table relies on.
class StationBadgeSprites {
public:
    static constexpr size_t kToneCount = 10;
    // The scales a moving zoom resamples at: a badge then differs from its size by at most
    // about 3 % (half a step at the smallest scale, 0.5), which a moving zoom does not show.
    static constexpr double kZoomingScaleStep = 1.0 / 32;

    // A badge's raster at its drawn size, cut to the pixels that are not
    // fully transparent: much of the square around the plate is room for a
    // shadow that fades out before it, and a copy blends every pixel it holds.
    struct Sprite {
        QImage image;
        QPoint offset;  // of the image within the whole raster, in device pixels
        int edge = 0;   // of the whole raster, in device pixels
    };

    // The place of a badge's tone and shape in tables of 2 x kToneCount entries.
    static size_t toneSlot(const StationBadge& badge);

    // Sets the look, symbol scale and device ratio the next sprites are for;
    // another than the last starts the table over.
    void use(const StationBadgeLook& look, double scale, double ratio);
    // As use(), for the frames of a moving zoom: the last scale stays while it lies within half
    // a step of the scale, else the scale's nearest step is used. A zoom then resamples the
    // rasters once a step instead of every frame.
    void useWhileZooming(const StationBadgeLook& look, double scale, double ratio);
    // The badge's raster at its drawn size in device pixels, under the last use().
    const Sprite& spriteFor(const StationBadge& badge);

private:
    std::array<Sprite, 2 * kToneCount> m_sprites{};
    StationBadgeLook m_look{};
    double m_scale = 0.0;
    double m_ratio = 0.0;
};

// Draws badges as copies of their tone's raster, scaled with the station
// symbols' zoom factor; badges more than 64 px outside the view are skipped.
// The raster of each tone is resampled once to the size it is drawn at, so a
// badge costs one unscaled image copy and nothing is allocated per badge.
class StationBadgePainter {
public:
    static constexpr double kCullMarginPx = 64.0;

    StationBadgePainter(
        std::shared_ptr<const QList<StationBadge>> badges, StationBadgeLook look,
        const MapCamera& camera,
        std::shared_ptr<StationBadgeSprites> sprites = std::make_shared<StationBadgeSprites>());

    // camera: the one of the world copy being drawn; its pixel ratio picks the rasters.
    void paint(QPainter& painter, const MapCamera& camera) const;
    // As paint(), with the rasters of a moving zoom (StationBadgeSprites::useWhileZooming).
    void paintWhileZooming(QPainter& painter, const MapCamera& camera) const;
    // Unless the badge list is the same object and the camera, the ratio, the
    // text scale, the direction and the base style are equal.
    bool shouldRepaint(const StationBadgePainter& previous) const;

    const QList<StationBadge>& badges() const { return *m_badges; }
    const StationBadgeLook& look() const { return m_look; }

private:
    void paintBadges(QPainter& painter, const MapCamera& camera, bool zooming) const;

    std::shared_ptr<const QList<StationBadge>> m_badges;
    StationBadgeLook m_look;
    MapCamera m_camera;
    std::vector<QPointF> m_zoomZero;  // the badges' positions projected at zoom 0
    std::shared_ptr<StationBadgeSprites> m_sprites;
};

}  // namespace varnek
