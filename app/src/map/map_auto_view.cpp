/*
 * Turns a request to show some bounds into a timed camera flight. fitBounds passes the request
 * through the spacing checks, works out a centre and zoom and records where the flight starts and
 * ends. Each timer tick then moves the controller to a point between the two, until the time is up
 * or stopAnimation clears the end points. nowMs times the hold-off and the spacing, monotonicMs
 * the flight.
 */
#include "map/map_auto_view.h"

#include "clock/clock.h"
#include "map/cubic_bezier_easing.h"
#include "map/kit/projection/map_crs.h"
#include "map/kit/projection/world_wrap.h"
#include "map/kit/widget/frame_interval.h"
#include "map/kit/widget/map_controller.h"

#include <algorithm>
#include <cmath>

namespace varnek {
namespace {

constexpr CubicBezierEasing kEaseOut{0.215, 0.61, 0.355, 1.0};

QString threeDecimals(double value) {
    return QString::number(value, 'f', 3);
}

}  // namespace

MapAutoView::MapAutoView(MapController& controller, Clock& clock)
    : m_controller(controller), m_clock(clock), m_ticker(clock.createTimer()) {
    // This class is no QObject, so the timer serves as the connection's context; it is owned here,
    // and the connection goes with it.
    QObject::connect(m_ticker.get(), &ClockTimer::timeout, m_ticker.get(), [this] { onTick(); });
}

// Defined here because deleting the unique_ptr's ClockTimer needs the complete type, which the
// header only declares.
MapAutoView::~MapAutoView() = default;

bool MapAutoView::fitBounds(const LatLngBounds& bounds, const QString& key,
                            const QMarginsF& margins, double minZoom, double maxZoom) {
    if (!shouldRun(key)) {
        return false;
    }
    const std::optional<Target> target = fitTarget(bounds, margins, minZoom, maxZoom);
    if (!target) {
        return false;
    }
    animateTo(target->center, target->zoom);
    return true;
}

void MapAutoView::markUserInteracting() {
    stopAnimation();
    // Every call restarts the hold-off, so it ends 1500 ms after the last one.
    m_holdOffUntilMs = m_clock.nowMs() + kHoldOffMs;
}

bool MapAutoView::userInteracting() const {
    return m_holdOffUntilMs && m_clock.nowMs() < *m_holdOffUntilMs;
}

// Forgets the last key and time, so the next fit need not wait for the spacing; a hold-off in
// force still refuses it.
void MapAutoView::reset() {
    stopAnimation();
    m_lastKey.clear();
    m_lastRunMs.reset();
}

QString MapAutoView::boundsSignature(const LatLngBounds& bounds, const QString& prefix) {
    return prefix + QLatin1Char(':') + threeDecimals(bounds.south) + QLatin1Char(':') +
           threeDecimals(bounds.west) + QLatin1Char(':') + threeDecimals(bounds.north) +
           QLatin1Char(':') + threeDecimals(bounds.east);
}

bool MapAutoView::shouldRun(const QString& key) {
    const qint64 now = m_clock.nowMs();
    if (userInteracting()) {
        return false;
    }
    if (m_lastRunMs && now - *m_lastRunMs < kMinSpacingMs) {
        return false;
    }
    // The same key 5000 ms later passes the 800 ms check but is refused here; an empty key is held
    // to the 800 ms alone.
    if (!key.isEmpty() && key == m_lastKey && m_lastRunMs && now - *m_lastRunMs < kSameKeyPauseMs) {
        return false;
    }
    // Refused requests return before this, so they do not push the next permitted run further
    // away.
    m_lastKey = key;
    m_lastRunMs = now;
    return true;
}

std::optional<MapAutoView::Target> MapAutoView::fitTarget(const LatLngBounds& bounds,
                                                          const QMarginsF& margins, double minZoom,
                                                          double maxZoom) const {
    const QSizeF size = m_controller.camera().size();
    // At least 1 px is left when the margins exceed the camera's size, which keeps the factor
    // below positive.
    const double width = std::max(size.width() - margins.left() - margins.right(), 1.0);
    const double height = std::max(size.height() - margins.top() - margins.bottom(), 1.0);
    const MapCrs& crs = m_controller.camera().crs();
    const QPointF southWest = crs.latLngToPixel({bounds.south, bounds.west}, 0.0);
    const QPointF northEast = crs.latLngToPixel({bounds.north, bounds.east}, 0.0);
    const double dx = std::abs(northEast.x() - southWest.x());
    const double dy = std::abs(northEast.y() - southWest.y());
    // Bounds without width or height, such as a single point, give nothing to divide by and so no
    // target.
    if (!std::isfinite(dx) || !std::isfinite(dy) || dx <= 0.0 || dy <= 0.0) {
        return std::nullopt;
    }
    // The extents are in pixels at zoom 0 and each level doubles them, so log2 of the tighter
    // ratio is the zoom: 1024 px of room for 4 px of bounds gives 256, zoom 8.
    const double factor = std::min(width / dx, height / dy);
    if (!std::isfinite(factor) || factor <= 0.0) {
        return std::nullopt;
    }
    return Target{{(bounds.south + bounds.north) / 2.0, (bounds.west + bounds.east) / 2.0},
                  std::clamp(std::log2(factor), minZoom, maxZoom)};
}

void MapAutoView::animateTo(const LatLng& center, double zoom) {
    const MapCamera& camera = m_controller.camera();
    // A flight already under way is replaced from where the camera is now, so the view does not
    // jump.
    m_startCenter = camera.center();
    m_startZoom = camera.zoom();
    // Takes the short way round: from 170 to -170 the difference of -340 normalises to 20, so the
    // flight ends at 190 and crosses the antimeridian.
    m_endCenter =
        LatLng{center.latitude,
               camera.center().longitude +
                   world_wrap::normalizeLongitude(center.longitude - camera.center().longitude)};
    m_endZoom = zoom;
    m_durationMs = kAnimationMs;
    m_ticker->stop();
    m_tickerStartMs = m_clock.monotonicMs();
    m_ticker->start(kMapFrameMs);
}

void MapAutoView::onTick() {
    if (!m_startCenter || !m_endCenter) {
        m_ticker->stop();
        return;
    }
    // Progress follows the time elapsed, not the number of ticks, so late ticks do not lengthen
    // the flight: 325 of 650 ms is t = 0.5.
    const qint64 elapsed = m_clock.monotonicMs() - m_tickerStartMs;
    const double t =
        m_durationMs > 0
            ? std::clamp(static_cast<double>(elapsed) / static_cast<double>(m_durationMs), 0.0, 1.0)
            : 1.0;
    const double e = kEaseOut.at(t);
    const LatLng from = *m_startCenter;
    const LatLng to = *m_endCenter;
    m_controller.move({from.latitude + (to.latitude - from.latitude) * e,
                       from.longitude + (to.longitude - from.longitude) * e},
                      m_startZoom + (m_endZoom - m_startZoom) * e);
    if (t >= 1.0) {
        stopAnimation();
    }
}

void MapAutoView::stopAnimation() {
    if (m_ticker->isActive()) {
        m_ticker->stop();
    }
    m_startCenter.reset();
    m_endCenter.reset();
}

}  // namespace varnek
