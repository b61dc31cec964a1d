/*
 * Works out which repeats of the world a view reaches and builds a shifted camera for each, so
 * layers can draw their data with unwrapped longitudes. The shifts from worldCopyShifts are what
 * cameraForWorldCopy takes as k.
 */
#include "map/kit/projection/world_wrap.h"

#include "map/kit/projection/map_camera.h"

#include <algorithm>
#include <cmath>

namespace varnek::world_wrap {

double normalizeLongitude(double longitude) {
    if (longitude >= -180.0 && longitude <= 180.0) {
        return longitude;
    }
    // fmod keeps the sign of its dividend, hence the correction below: -190 gives -10, then 350,
    // then 170.
    double m = std::fmod(longitude + 180.0, 360.0);
    if (m < 0.0) {
        m += 360.0;
    }
    return m - 180.0;
}

QList<int> worldCopyShifts(const MapCamera& camera) {
    const double halfWidth = camera.size().width() / 2.0;
    const QPointF centre = camera.project(camera.center());
    const double left = camera.unproject(centre - QPointF(halfWidth, 0.0)).longitude;
    const double right = camera.unproject(centre + QPointF(halfWidth, 0.0)).longitude;
    if (!std::isfinite(left) || !std::isfinite(right)) {
        return {0};
    }
    // Copy k spans 360k - 180 to 360k + 180, widened here by half a degree at each side. A view
    // from 170 to 210 gives first 0 and last 1.
    int first = static_cast<int>(std::ceil((left - 0.5 - 180.0) / 360.0));
    int last = static_cast<int>(std::floor((right + 0.5 + 180.0) / 360.0));
    if (last - first > 6) {
        const int mid = static_cast<int>(std::round((first + last) / 2.0));
        first = mid - 3;
        last = mid + 3;
    }
    QList<int> shifts;
    for (int k = first; k <= last; ++k) {
        shifts.append(k);
    }
    return shifts;
}

MapCamera cameraForWorldCopy(const MapCamera& camera, int k) {
    const QPointF origin = camera.pixelOrigin();
    const LatLng southWest = camera.unproject(origin + QPointF(0.0, camera.size().height()));
    const LatLng northEast = camera.unproject(origin + QPointF(camera.size().width(), 0.0));
    const double m = 360.0 * k;
    const double east = std::clamp(northEast.longitude - m, -180.0, 180.0);
    // A copy reached only through the half-degree margin has both edges clamped to the same
    // meridian, giving a box of zero width.
    const double west = std::min(std::clamp(southWest.longitude - m, -180.0, 180.0), east);
    const LatLngBounds bounds{std::clamp(southWest.latitude, -90.0, 90.0), west,
                              std::clamp(northEast.latitude, -90.0, 90.0), east};
    // The bounds go in last because withCenterZoom derives its own.
    return camera
        .withCenterZoom({camera.center().latitude, camera.center().longitude - m}, camera.zoom())
        .withVisibleBounds(bounds);
}

}  // namespace varnek::world_wrap
