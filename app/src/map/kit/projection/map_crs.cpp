/*
 * Converts latitude/longitude to world pixels and back in two steps: the projection works in
 * metres, which are then mapped to a fraction of the world and multiplied by its pixel width at
 * the zoom. The forward step is fixed, while the inverse is reached through the virtual
 * projection().
 */
#include "map/kit/projection/map_crs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnek {
namespace {

constexpr double kMetresPerDegree = 111'319.49079327358;  // R · π / 180
constexpr double kHalfRadius = 3'189'068.5;               // R / 2
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kUnitPerMetre = 2.495320233665337e-8;  // 0.5 / (π · R)

class UnclampedMercator final : public MapProjection {
public:
    LatLng unprojectXY(const QPointF& metres) const override {
        const double longitude = metres.x() * kDegreesPerRadian / kEarthRadius;
        // Far outside the world exp overflows to infinity or falls to 0, and atan still turns
        // either into a finite 90 or -90 degrees.
        const double latitude =
            (2.0 * std::atan(std::exp(metres.y() / kEarthRadius)) - std::numbers::pi / 2.0) *
            kDegreesPerRadian;
        return {std::clamp(latitude, -90.0, 90.0), longitude};
    }
};

}  // namespace

QPointF MapProjection::projectXY(const LatLng& point) const {
    // At a pole sinLat would reach 1 or -1 and the logarithm below would be infinite.
    const double latitude = std::clamp(point.latitude, -kMaxLatitude, kMaxLatitude);
    const double sinLat = std::sin(latitude * std::numbers::pi / 180.0);
    return {point.longitude * kMetresPerDegree,
            kHalfRadius * std::log((1.0 + sinLat) / (1.0 - sinLat))};
}

double MapCrs::scale(double zoom) {
    return 256.0 * std::exp2(zoom);
}

QPointF MapCrs::latLngToPixel(const LatLng& point, double zoom) const {
    const QPointF metres = projection().projectXY(point);
    const double s = scale(zoom);
    // y is negated because metres grow northward and pixels southward. Longitude 190 at zoom 0
    // gives 190 / 360 + 0.5 = 1.028, so x is about 263, past the 256-pixel world.
    return {(kUnitPerMetre * metres.x() + 0.5) * s, (-kUnitPerMetre * metres.y() + 0.5) * s};
}

LatLng MapCrs::pixelToLatLng(const QPointF& pixel, double zoom) const {
    const double s = scale(zoom);
    return projection().unprojectXY(
        {(pixel.x() / s - 0.5) / kUnitPerMetre, (pixel.y() / s - 0.5) / -kUnitPerMetre});
}

const WrappingEpsg3857& WrappingEpsg3857::instance() {
    // Cameras keep a pointer to this object, so it has static lifetime; its initialisation is also
    // thread-safe, which matters as tiles are rasterised on workers.
    static const WrappingEpsg3857 crs;
    return crs;
}

const MapProjection& WrappingEpsg3857::projection() const {
    static const UnclampedMercator mercator;
    return mercator;
}

}  // namespace varnek
