/*
 * Works out how far an earthquake's waves and felt shaking reach, turns that into map boxes, and
 * keeps the quake slot's markers, rings and automatic view current. A build splits the active
 * events into a marker list and a ring list, starts or stops the ticker and publishes the layers.
 * From then on a tick only moves a shared instant that the published ring layer reads while
 * painting, so the rings grow without a rebuild. At most once a second a tick also tries to refit
 * the view, and a build whose key has changed queues one such try of its own.
 */
#include "map/layers/quake_layers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QMarginsF>
#include <QPainter>

#include "clock/clock.h"
#include "clock/iso_time.h"
#include "geo_names/wgs84_geodesic.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/frame_interval.h"
#include "map/layers/epicentre_icon.h"
#include "map/layers/quake_wave_painter.h"
#include "map/layers/shake_detection_layers.h"
#include "map/map_auto_view.h"
#include "models/earthquake_event.h"
#include "native/native_core.h"
#include "native/native_core_provider.h"
#include "seismology/jma_intensity.h"
#include "seismology/travel_time.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"

namespace varnek::quake_layers {

namespace {

constexpr double kMetersPerDegree = 111320.0;
constexpr double kMinLongitudeFactor = 0.2;  // keeps boxes near the poles finite
constexpr double kPSpeedKmPerS = 5.71;
constexpr double kSSpeedKmPerS = 3.4;
// Stands in for a depth that is zero, negative or NaN when a wave front is measured; the felt
// radius uses 0 km there instead.
constexpr double kDefaultDepthKm = 10.0;
constexpr double kFeltSearchKm = 3000.0;
constexpr int kBisectionSteps = 24;
constexpr double kViewMargin = 0.08;
constexpr double kPWaveMargin = 0.10;
constexpr double kMaxViewLatitude = 85.0;

// The length of a degree of longitude relative to one of latitude. At 60 degrees the cosine is
// 0.5, so the same distance spans twice as many degrees east to west. The floor takes over from
// about 78.5 degrees, where the divisor would otherwise run towards zero.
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
        // Both pads are taken from the span before widening: a box 10 degrees high with a margin
        // of 0.08 gains 0.8 at each end and becomes 11.6 high.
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

// Adds the box around a circle, or nothing when the radius is not a positive finite number, so
// that such an event cannot stretch the view to its epicentre. A radius of 111320 m at 60 degrees
// north gives 1 degree of latitude and 2 of longitude. At the date line the box is cut, not
// wrapped: centred on longitude 179 it runs from 177 to 180.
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

double waveRadiusMeters(const EarthquakeEvent& event, qint64 nowMs, bool sWave, NativeCore* core) {
    const std::optional<qint64> originMs = iso_time::parse(event.originTime);
    if (!originMs) {
        return 1.0;
    }
    // A NaN depth fails the comparison too and gets the default.
    const double depthKm = event.depthKm > 0 ? event.depthKm : kDefaultDepthKm;
    const double elapsedSeconds = double(nowMs - *originMs) / 1000.0;
    const std::optional<double> fromTable = travel_time::jmaWaveRadiusMeters(
        sWave, event.latitude, event.longitude, depthKm, elapsedSeconds);
    // A table radius of 1 m or less counts as no answer, and the next source is asked.
    if (fromTable && std::isfinite(*fromTable) && *fromTable > 1) {
        return *fromTable;
    }
    double radius = 0.0;
    if (core != nullptr) {
        radius = core->waveRadius(*originMs, nowMs, sWave, depthKm);
    } else {
        // An S front 10 s after the origin stands at 3.4 * 10 * 1000 = 34000 m. Before the origin
        // time the product is negative, and the return below raises it to 1 m.
        radius = (sWave ? kSSpeedKmPerS : kPSpeedKmPerS) * elapsedSeconds * 1000.0;
    }
    return std::isfinite(radius) && radius > 1 ? radius : 1.0;
}

std::optional<LatLngBounds> quakeViewBounds(const QList<EarthquakeEvent>& events, qint64 nowMs,
                                            NativeCore* core) {
    BoxAccumulator box;
    for (const EarthquakeEvent& event : events) {
        if (event.cancelled || !hasFinitePosition(event)) {
            continue;
        }
        // An assumed hypocentre has no meaningful origin, so no front to show.
        const double front = event.isPlum() ? 0.0 : waveRadiusMeters(event, nowMs, false, core);
        // The larger of the two radii counts: the felt area holds the box open while the P front
        // is still small, and the front takes over once it has passed it. An assumed hypocentre
        // has only its felt area and adds nothing when that is 0.
        const double felt =
            intensityRadiusKm(event.depthKm, event.latitude, event.longitude, event.magnitude) *
            1000.0;
        const double radius = std::isnan(front) || std::isnan(felt)
                                  ? std::numeric_limits<double>::quiet_NaN()
                                  : std::max(front, felt);
        addCircle(box, event.latitude, event.longitude, radius);
    }
    // The circles were clamped before the margin was added, and the margin can push the box out
    // again: 24 to 84 degrees gains 4.8 at each end, so its north edge would land on 88.8 and is
    // brought back to 85.
    std::optional<LatLngBounds> widened = box.widened(kViewMargin);
    if (widened) {
        widened->south = clampLatitude(widened->south);
        widened->north = clampLatitude(widened->north);
        widened->west = clampLongitude(widened->west);
        widened->east = clampLongitude(widened->east);
    }
    return widened;
}

std::optional<LatLngBounds> pWaveBounds(const QList<EarthquakeEvent>& events, qint64 nowMs,
                                        NativeCore* core) {
    BoxAccumulator box;
    for (const EarthquakeEvent& event : events) {
        if (event.cancelled || event.isPlum() || !hasFinitePosition(event)) {
            continue;
        }
        const double radius = waveRadiusMeters(event, nowMs, false, core);
        const double dLat = radius / kMetersPerDegree;
        const double dLon = radius / (longitudeFactor(event.latitude) * kMetersPerDegree);
        // Goes to the box directly because addCircle would clamp the corners. No radius check is
        // needed, as waveRadiusMeters returns at least 1 m.
        box.add(event.latitude - dLat, event.longitude - dLon, event.latitude + dLat,
                event.longitude + dLon);
    }
    return box.widened(kPWaveMargin);
}

// Probes points along bearing 90 from the epicentre and bisects for the last one that still
// reaches class 1, taking that one direction for all of them. A call can cost 26 intensity
// estimates (both ends and 24 steps), so it is not meant for every frame; the automatic view's
// ticks ask for it at most once a second per event.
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
    // The bisection needs a shaken near end and an unshaken far end; these two checks settle the
    // cases where one of them is missing.
    if (!shaken(0)) {
        return 0.0;
    }
    if (shaken(kFeltSearchKm)) {
        return kFeltSearchKm;
    }
    // lo stays shaken and hi unshaken throughout, which relies on the intensity falling with
    // distance. 24 halvings of 3000 km leave a gap of about 0.2 m, and lo is returned so that the
    // result is itself a shaken distance.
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

namespace varnek {
namespace {

const QMarginsF kAutoViewPadding(36, 36, 36, 36);

bool isDrawable(const EarthquakeEvent& event) {
    return !event.cancelled && std::isfinite(event.latitude) && std::isfinite(event.longitude);
}

// Leaves out assumed hypocentres, whose circle QuakeWavePainter draws when they are among the ring
// events. The layer may therefore hold no marker at all.
std::shared_ptr<MapLayer> markerLayerOf(const QList<EarthquakeEvent>& events) {
    QList<MapMarker> markers;
    // Reversed, so the first event is drawn on top.
    for (auto event = events.crbegin(); event != events.crend(); ++event) {
        if (event->isPlum()) {
            continue;
        }
        markers.append(MapMarker{{event->latitude, event->longitude},
                                 {QuakeLayers::kMarkerPx, QuakeLayers::kMarkerPx},
                                 paintEpicentreIcon,
                                 {},
                                 event->hypoCenter,
                                 {}});
    }
    return std::make_shared<MarkerLayer>(std::move(markers));
}

// Changes with the first event, its report number or the number of ring events. A new report of a
// later event alone leaves it as it was, so that queues no extra view update; the ticks pick up
// its growth.
QString buildKeyOf(const QList<EarthquakeEvent>& ringEvents) {
    if (ringEvents.isEmpty()) {
        return {};
    }
    return QStringLiteral("%1_%2_%3")
        .arg(ringEvents.first().id)
        .arg(ringEvents.first().reportNum)
        .arg(ringEvents.size());
}

double spanSum(const LatLngBounds& bounds) {
    return std::abs(bounds.north - bounds.south) + std::abs(bounds.east - bounds.west);
}

}  // namespace

QuakeLayers::QuakeLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::Quake),
      m_ticker(context.clock.createTimer()),
      m_clockMs(std::make_shared<qint64>(context.clock.nowMs())),
      m_ringEvents(std::make_shared<const QList<EarthquakeEvent>>()),
      m_nativeCore(context.scope.read(nativeCoreProvider)) {
    connect(m_ticker.get(), &ClockTimer::timeout, this, &QuakeLayers::onTick);
    ProviderScope& scope = context.scope;
    scope.listen(settingsProvider, this, [this](const auto&) { rebuild(); });
    scope.listenSelect(earthquakeProvider, this, activeEewsOf, [this](const auto&) { rebuild(); });
    // Triggers matter only while no warning is active and hypocentres are on.
    scope.listen(confirmedShakeTriggerProvider, this, [this, &scope](const auto&) {
        if (scope.watch(settingsProvider)->hypoEnabled &&
            !models::hasActiveEewEvent(scope.watch(earthquakeProvider)->activeEews)) {
            rebuild();
        }
    });
    rebuild();
}

// Defined here and not in the header, where ClockTimer is only forward-declared and the unique_ptr
// could not delete it.
QuakeLayers::~QuakeLayers() {
    m_ticker->stop();
}

bool QuakeLayers::isTicking() const {
    return m_ticker->isActive();
}

void QuakeLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    m_settings = scope.watch(settingsProvider);
    const QList<EarthquakeEvent>& active = scope.watch(earthquakeProvider)->activeEews;
    QList<EarthquakeEvent> markerEvents;
    QList<EarthquakeEvent> ringEvents;
    for (const EarthquakeEvent& event : active) {
        if (!isDrawable(event)) {
            continue;
        }
        markerEvents.append(event);
        if (event.isEew) {
            ringEvents.append(event);
        }
    }
    // A new list replaces the old one and is never edited in place: layers published earlier and
    // queued view updates still hold the list they were built with.
    m_ringEvents = std::make_shared<const QList<EarthquakeEvent>>(std::move(ringEvents));

    const bool warningActive = models::hasActiveEewEvent(active);
    const bool shakeYield = !warningActive && m_settings->hypoEnabled &&
                            !scope.watch(confirmedShakeTriggerProvider)->isEmpty();
    // When the shake layer gives the view back, the last fitted box no longer tells where the map
    // stands. Forgetting it lets the next update fit without having to show growth first.
    if (shakeYield != m_shakeYield) {
        m_shakeYield = shakeYield;
        if (!shakeYield) {
            m_lastFittedBounds.reset();
        }
    }

    // A ticker that already runs is left alone, so frequent rebuilds do not keep restarting its
    // interval.
    if (!m_ringEvents->isEmpty() && !m_ticker->isActive()) {
        m_ticker->start(kMapFrameMs);
    } else if (m_ringEvents->isEmpty() && m_ticker->isActive()) {
        m_ticker->stop();
    }

    const QString buildKey = buildKeyOf(*m_ringEvents);
    // This also covers the end of the last warning: the ticker has just been stopped, so the
    // queued call with an empty list is what resets the view. Having this object as its context,
    // the call is dropped if the object is destroyed first.
    if (buildKey != m_lastBuildKey) {
        m_lastBuildKey = buildKey;
        // After the frame, with this build's events and settings.
        QMetaObject::invokeMethod(
            this,
            [this, events = m_ringEvents, settings = m_settings] {
                updateAutoView(*events, *settings, *m_clockMs);
            },
            Qt::QueuedConnection);
    }

    const bool moving = !m_ringEvents->isEmpty();
    // The callbacks hold shared pointers and the core's source instead of this object. The core
    // itself is asked for at each use, so one that opens later is picked up without a rebuild.
    // paint and frameKey must build the painter from the same values, or the key would no longer
    // describe the picture.
    MapLayerList layers{std::make_shared<PainterLayer>(
        [events = m_ringEvents, clockMs = m_clockMs, native = &m_nativeCore](
            QPainter& painter, const MapCamera& camera) {
            QuakeWavePainter(camera, *events, *clockMs, native->core())
                .paint(painter, camera.size());
        },
        PainterLayerOptions{.animating = [moving] { return moving; },
                            .frameKey =
                                [events = m_ringEvents, clockMs = m_clockMs,
                                 native = &m_nativeCore](const MapCamera& camera) {
                                    return QuakeWavePainter(camera, *events, *clockMs,
                                                            native->core())
                                        .frameKey(camera.size());
                                }})};
    if (!markerEvents.isEmpty()) {
        layers.append(markerLayerOf(markerEvents));
    }
    publish(std::move(layers));
}

// The rings repaint on the map's frame clock while their layer animates; the
// tick moves the instant they are drawn at.
void QuakeLayers::onTick() {
    const qint64 now = context().clock.nowMs();
    *m_clockMs = now;
    if (now - m_lastAttemptMs >= kAutoViewIntervalMs) {
        // Counts tries, not successful fits, so a refused fit waits for the next interval as well.
        m_lastAttemptMs = now;
        if (m_settings) {
            updateAutoView(*m_ringEvents, *m_settings, now);
        }
    }
}

void QuakeLayers::updateAutoView(const QList<EarthquakeEvent>& events, const Settings& settings,
                                 qint64 nowMs) {
    if (m_shakeYield) {
        return;
    }
    // Comes before the autoZoom check, so the end of the warnings clears the state and resets the
    // view even with automatic zoom off.
    if (events.isEmpty()) {
        m_lastAutoViewKey.clear();
        m_lastFittedBounds.reset();
        context().autoView.reset();
        return;
    }
    if (!settings.autoZoom) {
        return;
    }
    const QString key =
        QStringLiteral("%1_%2").arg(events.first().id).arg(events.first().reportNum);
    // A new first event or a new report of it may call for a smaller box, which the growth test
    // would refuse; dropping the old box lets it through.
    if (key != m_lastAutoViewKey) {
        m_lastAutoViewKey = key;
        m_lastFittedBounds.reset();
    }
    const std::optional<LatLngBounds> bounds =
        quake_layers::quakeViewBounds(events, nowMs, m_nativeCore.core());
    if (!bounds || !boundsGrew(*bounds)) {
        return;
    }
    // The box is remembered only if fitBounds returns true; otherwise the next try still compares
    // with the earlier one.
    if (context().autoView.fitBounds(
            *bounds, MapAutoView::boundsSignature(*bounds, QStringLiteral("eew-view")),
            kAutoViewPadding)) {
        m_lastFittedBounds = bounds;
    }
}

// Lets the view move in steps instead of following each small growth of the rings. With a fitted
// box of 6 by 4 degrees the sum is 10, and a new box needs more than 10.4. A remembered sum of 0
// accepts any box, while a NaN sum makes the comparison false and holds the view until the box is
// forgotten.
bool QuakeLayers::boundsGrew(const LatLngBounds& bounds) const {
    if (!m_lastFittedBounds) {
        return true;
    }
    const double old = spanSum(*m_lastFittedBounds);
    if (old > 0 || std::isnan(old)) {
        return spanSum(bounds) > kBoundsGrowth * old;
    }
    return true;
}

}  // namespace varnek
