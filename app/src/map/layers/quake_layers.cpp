#include "map/layers/quake_layers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/iso_time.h"
#include "core/jma_intensity.h"
#include "core/native_core.h"
#include "core/travel_time.h"
#include "core/wgs84_geodesic.h"
#include "models/earthquake_event.h"

namespace varnek::quake_layers {

namespace {

constexpr double kMetersPerDegree = 111320.0;
constexpr double kMinLongitudeFactor = 0.2;  // keeps boxes near the poles finite
constexpr double kPSpeedKmPerS = 5.71;
constexpr double kSSpeedKmPerS = 3.4;
constexpr double kDefaultDepthKm = 10.0;
constexpr double kFeltSearchKm = 3000.0;
constexpr int kBisectionSteps = 24;
constexpr double kViewMargin = 0.08;
constexpr double kPWaveMargin = 0.10;
constexpr double kMaxViewLatitude = 85.0;

double longitudeFactor(double latitude) {
    return std::max(std::abs(std::cos(latitude * 3.141592653589793 / 180.0)), kMinLongitudeFactor);
}

// A running box over circles or boxes; the first one sets both corners.
class BoxAccumulator {
public:
    void add(double south, double west, double north, double east) {
        if (!m_box) {
            m_box = LatLngBounds{south, west, north, east};
            return;
        }
        m_box->south = std::min(m_box->south, south);
        m_box->west = std::min(m_box->west, west);
        m_box->north = std::max(m_box->north, north);
        m_box->east = std::max(m_box->east, east);
    }

    // The box widened by `margin` of its span on each side, or none when empty.
    std::optional<LatLngBounds> widened(double margin) const {
        if (!m_box) {
            return std::nullopt;
        }
        LatLngBounds box = *m_box;
        const double latPad = (box.north - box.south) * margin;
        const double lonPad = (box.east - box.west) * margin;
        box.south -= latPad;
        box.north += latPad;
        box.west -= lonPad;
        box.east += lonPad;
        return box;
    }

private:
    std::optional<LatLngBounds> m_box;
};

double clampLatitude(double latitude) {
    return std::clamp(latitude, -kMaxViewLatitude, kMaxViewLatitude);
}

double clampLongitude(double longitude) {
    return std::clamp(longitude, -180.0, 180.0);
}

void addCircle(BoxAccumulator& box, double latitude, double longitude, double radiusMeters) {
    if (!std::isfinite(radiusMeters) || radiusMeters <= 0) {
        return;
    }
    const double dLat = radiusMeters / kMetersPerDegree;
    const double dLon = radiusMeters / (longitudeFactor(latitude) * kMetersPerDegree);
    box.add(clampLatitude(latitude - dLat), clampLongitude(longitude - dLon),
            clampLatitude(latitude + dLat), clampLongitude(longitude + dLon));
}

bool hasFinitePosition(const EarthquakeEvent& event) {
    return std::isfinite(event.latitude) && std::isfinite(event.longitude);
}

}  // namespace

double waveRadiusMeters(const EarthquakeEvent& event, qint64 nowMs, bool sWave) {
    const std::optional<qint64> originMs = iso_time::parse(event.originTime);
    if (!originMs) {
        return 1.0;
    }
    const double depthKm = event.depthKm > 0 ? event.depthKm : kDefaultDepthKm;
    const double elapsedSeconds = double(nowMs - *originMs) / 1000.0;
    const std::optional<double> fromTable = travel_time::jmaWaveRadiusMeters(
        sWave, event.latitude, event.longitude, depthKm, elapsedSeconds);
    if (fromTable && std::isfinite(*fromTable) && *fromTable > 1) {
        return *fromTable;
    }
    double radius = 0.0;
    if (NativeCore* core = NativeCore::instance()) {
        radius = core->waveRadius(*originMs, nowMs, sWave, depthKm);
    } else {
        radius = (sWave ? kSSpeedKmPerS : kPSpeedKmPerS) * elapsedSeconds * 1000.0;
    }
    return std::isfinite(radius) && radius > 1 ? radius : 1.0;
}

std::optional<LatLngBounds> quakeViewBounds(const QList<EarthquakeEvent>& events, qint64 nowMs) {
    BoxAccumulator box;
    for (const EarthquakeEvent& event : events) {
        if (event.cancelled || !hasFinitePosition(event)) {
            continue;
        }
        // An assumed hypocentre has no meaningful origin, so no front to show.
        const double front = event.isPlum() ? 0.0 : waveRadiusMeters(event, nowMs, false);
        const double felt =
            intensityRadiusKm(event.depthKm, event.latitude, event.longitude, event.magnitude) *
            1000.0;
        const double radius = std::isnan(front) || std::isnan(felt)
                                  ? std::numeric_limits<double>::quiet_NaN()
                                  : std::max(front, felt);
        addCircle(box, event.latitude, event.longitude, radius);
    }
    std::optional<LatLngBounds> widened = box.widened(kViewMargin);
    if (widened) {
        widened->south = clampLatitude(widened->south);
        widened->north = clampLatitude(widened->north);
        widened->west = clampLongitude(widened->west);
        widened->east = clampLongitude(widened->east);
    }
    return widened;
}

std::optional<LatLngBounds> pWaveBounds(const QList<EarthquakeEvent>& events, qint64 nowMs) {
    BoxAccumulator box;
    for (const EarthquakeEvent& event : events) {
        if (event.cancelled || event.isPlum() || !hasFinitePosition(event)) {
            continue;
        }
        const double radius = waveRadiusMeters(event, nowMs, false);
        const double dLat = radius / kMetersPerDegree;
        const double dLon = radius / (longitudeFactor(event.latitude) * kMetersPerDegree);
        box.add(event.latitude - dLat, event.longitude - dLon, event.latitude + dLat,
                event.longitude + dLon);
    }
    return box.widened(kPWaveMargin);
}

double intensityRadiusKm(double depthKm, double latitude, double longitude, double magnitude) {
    if (!std::isfinite(magnitude) || magnitude <= 0 || !std::isfinite(depthKm)) {
        return 0.0;
    }
    const double depth = depthKm > 0 ? depthKm : 0.0;
    const LatLng epicentre{latitude, longitude};
    const auto shaken = [&](double km) {
        const LatLng site = wgs84_geodesic::offset(epicentre, km * 1000.0, 90.0);
        return jma_intensity::parseShindoToNumber(jma_intensity::shindoAtPoint(
                   depth, latitude, longitude, magnitude, site.latitude, site.longitude)) >= 1;
    };
    if (!shaken(0)) {
        return 0.0;
    }
    if (shaken(kFeltSearchKm)) {
        return kFeltSearchKm;
    }
    double lo = 0.0;
    double hi = kFeltSearchKm;
    for (int step = 0; step < kBisectionSteps; ++step) {
        const double mid = (lo + hi) / 2;
        if (shaken(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace varnek::quake_layers
