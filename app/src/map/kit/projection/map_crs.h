#pragma once

#include "models/lat_lng.h"

#include <QPointF>

namespace varnek {

// A spherical Web-Mercator projection in metres. Forward is fixed; the inverse
// is what a coordinate system may vary.
class MapProjection {
public:
    virtual ~MapProjection() = default;

    static constexpr double kEarthRadius = 6'378'137.0;
    static constexpr double kMaxLatitude = 85.0511287798;
    static constexpr double kWorldHalfExtent = 20'037'508.342789244;

    // Longitude is not clamped; latitude is clamped to the Mercator range.
    QPointF projectXY(const LatLng& point) const;
    virtual LatLng unprojectXY(const QPointF& metres) const = 0;
};

// The map's coordinate reference system: projection plus the pixel scale of a zoom.
class MapCrs {
public:
    virtual ~MapCrs() = default;

    virtual const MapProjection& projection() const = 0;

    // Pixels across the whole world at the zoom.
    static double scale(double zoom);
    // World pixels at the zoom, origin at the north-west corner of the world.
    QPointF latLngToPixel(const LatLng& point, double zoom) const;
    LatLng pixelToLatLng(const QPointF& pixel, double zoom) const;
};

// Web Mercator whose inverse keeps longitudes beyond ±180 (so a camera centre
// may sit at 190 while the user drags across the antimeridian); latitudes are
// clamped to ±90.
class WrappingEpsg3857 final : public MapCrs {
public:
    static const WrappingEpsg3857& instance();
    const MapProjection& projection() const override;

private:
    WrappingEpsg3857() = default;
};

}  // namespace varnek
