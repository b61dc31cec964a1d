/*
 * Shows the current estimates as animated waves and crosses and keeps the map's view fitted to
 * them. buildLayers reads the providers, publishes the layers and runs the ticker while there is
 * something to show. onTick writes the time into a value shared with the painter layer, so the
 * waves advance without new layers being published. The view is fitted by updateAutoView, called
 * once after the estimates change and then at intervals from the ticker; viewChanged holds back
 * small movements.
 */
#include "map/layers/hypo_layers.h"

#include <QMarginsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "clock/clock.h"
#include "map/kit/layers/marker_layer.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/frame_interval.h"
#include "map/layers/hypo_wave_painter.h"
#include "map/layers/quake_layers.h"
#include "map/layers/shake_detection_layers.h"
#include "map/map_auto_view.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"

namespace varnek {
namespace hypo_layers {
namespace {

constexpr double kMetersPerDegree = 111320.0;
constexpr double kMinRadiusMeters = 40000.0;
// Takes effect beyond about 78.5 degrees of latitude, where the cosine falls below 0.2 and the box
// would grow ever wider.
constexpr double kMinLongitudeFactor = 0.2;
constexpr double kMargin = 0.08;

// The larger of the three, with NaN winning.
double largest(double a, double b, double c) {
    // Tested first because std::max compares with less-than, which is false for NaN, so its result
    // would depend on the order of the arguments.
    if (std::isnan(a) || std::isnan(b) || std::isnan(c)) {
        return std::nan("");
    }
    return std::max({a, b, c});
}

void include(std::optional<LatLngBounds>& box, const LatLngBounds& more) {
    if (!box) {
        box = more;
        return;
    }
    box->south = std::min(box->south, more.south);
    box->west = std::min(box->west, more.west);
    box->north = std::max(box->north, more.north);
    box->east = std::max(box->east, more.east);
}

}  // namespace

// Gives one box around the reach of every estimate and the shaking areas of their triggers, padded
// at the edges. The result is empty when no estimate has finite coordinates.
std::optional<LatLngBounds> hypoViewBoundsAll(const QList<HypoEstimate>& estimates, qint64 nowMs) {
    std::optional<LatLngBounds> box;
    for (const HypoEstimate& estimate : estimates) {
        if (!std::isfinite(estimate.lat) || !std::isfinite(estimate.lon)) {
            continue;
        }
        const double front = estimate.waveRadiusMetersAt(nowMs, false);
        // The felt radius comes in kilometres and is turned into metres. Without a finite,
        // positive magnitude it is 0, and the wave front or the 40 km minimum decides.
        const double felt =
            estimate.magnitude && std::isfinite(*estimate.magnitude) && *estimate.magnitude > 0
                ? quake_layers::intensityRadiusKm(estimate.depthKm, estimate.lat, estimate.lon,
                                                  *estimate.magnitude) *
                      1000.0
                : 0.0;
        const double radius = largest(front, felt, kMinRadiusMeters);
        // Degrees of longitude shrink with the cosine of the latitude, so the box needs more of
        // them. At 60 degrees a radius of 40 km gives 0.36 degrees of latitude and 0.72 of
        // longitude.
        const double c =
            std::max(std::abs(std::cos(estimate.lat * M_PI / 180.0)), kMinLongitudeFactor);
        const double dLat = radius / kMetersPerDegree;
        const double dLon = radius / (c * kMetersPerDegree);
        include(box, {estimate.lat - dLat, estimate.lon - dLon, estimate.lat + dLat,
                      estimate.lon + dLon});
        if (const auto shaking = shake_detection_layers::shakeDetectionBounds(estimate.triggers)) {
            include(box, *shaking);
        }
    }
    if (!box) {
        return std::nullopt;
    }
    // The margin is added at each edge: a box 10 degrees high gains 0.8 above and below and
    // becomes 11.6 high.
    const double latPad = (box->north - box->south) * kMargin;
    const double lonPad = (box->east - box->west) * kMargin;
    return LatLngBounds{std::clamp(box->south - latPad, -85.0, 85.0),
                        std::clamp(box->west - lonPad, -180.0, 180.0),
                        std::clamp(box->north + latPad, -85.0, 85.0),
                        std::clamp(box->east + lonPad, -180.0, 180.0)};
}

}  // namespace hypo_layers

namespace {

const QMarginsF kAutoViewPadding(80, 110, 80, 90);
constexpr double kAutoViewMinZoom = 5.0;  // MapAutoView's own default
constexpr double kAutoViewMaxZoom = 9.0;
constexpr double kViewGrowth = 1.04;
constexpr double kCentreShiftShare = 0.25;

// The estimates' identifiers, sorted: the same set in any order gives the same key.
QString eventsKey(const QList<HypoEstimate>& estimates) {
    QStringList ids;
    ids.reserve(estimates.size());
    for (const HypoEstimate& estimate : estimates) {
        ids.append(estimate.id);
    }
    ids.sort();
    return ids.join(QLatin1Char('|'));
}

// Unlike eventsKey this also changes with a new report or a change of the warning. Identifiers b
// and a with reports 2 and 5 and no warning give "a|b_2,5_false"; the report numbers stay in list
// order.
QString buildKeyOf(const QList<HypoEstimate>& estimates, bool warningActive) {
    QStringList reports;
    reports.reserve(estimates.size());
    for (const HypoEstimate& estimate : estimates) {
        reports.append(QString::number(estimate.reportNum));
    }
    return eventsKey(estimates) + QLatin1Char('_') + reports.join(QLatin1Char(',')) +
           QLatin1Char('_') + (warningActive ? QStringLiteral("true") : QStringLiteral("false"));
}

// Height plus width in degrees, the measure of size that viewChanged compares.
double spanSum(const LatLngBounds& bounds) {
    return std::abs(bounds.north - bounds.south) + std::abs(bounds.east - bounds.west);
}

std::shared_ptr<MapLayer> crossLayerOf(const QList<HypoEstimate>& estimates) {
    QList<MapMarker> markers;
    markers.reserve(estimates.size());
    for (const HypoEstimate& estimate : estimates) {
        markers.append(MapMarker{{estimate.lat, estimate.lon},
                                 {HypoLayers::kCrossPx, HypoLayers::kCrossPx},
                                 HypoWavePainter::paintCross,
                                 {},
                                 {},
                                 {}});
    }
    return std::make_shared<MarkerLayer>(std::move(markers));
}

}  // namespace

// The clock value and the estimates start as valid objects, so that they can be dereferenced
// before any estimate has arrived.
HypoLayers::HypoLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::Hypo),
      m_ticker(context.clock.createTimer()),
      m_clockMs(std::make_shared<qint64>(context.clock.nowMs())),
      m_estimates(std::make_shared<const QList<HypoEstimate>>()) {
    connect(m_ticker.get(), &ClockTimer::timeout, this, &HypoLayers::onTick);
    ProviderScope& scope = context.scope;
    scope.listen(settingsProvider, this, [this](const auto&) { rebuild(); });
    scope.listen(hypoProvider, this, [this](const auto&) { rebuild(); });
    // Narrowed to whether an active event exists, the only thing buildLayers takes from the
    // snapshot.
    scope.listenSelect(
        earthquakeProvider, this,
        [](const EarthquakeSnapshot& snapshot) {
            return models::hasActiveEewEvent(snapshot.activeEews);
        },
        [this](bool) { rebuild(); });
    rebuild();
}

HypoLayers::~HypoLayers() {
    m_ticker->stop();
}

bool HypoLayers::isTicking() const {
    return m_ticker->isActive();
}

void HypoLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    m_settings = scope.watch(settingsProvider);
    const std::optional<HypoEstimate>& hypo = *scope.watch(hypoProvider);
    const bool shown = m_settings->hypoEnabled && hypo.has_value();
    // A new list each time, never a change to the old one: layers already published still hold
    // that through their shared pointer.
    m_estimates = std::make_shared<const QList<HypoEstimate>>(shown ? hypo->allEvents()
                                                                    : QList<HypoEstimate>{});
    m_warningActive = models::hasActiveEewEvent(scope.watch(earthquakeProvider)->activeEews);

    // A running ticker is left alone, so that rebuilds do not restart its interval.
    if (shown && !m_ticker->isActive()) {
        m_ticker->start(kMapFrameMs);
    } else if (!shown && m_ticker->isActive()) {
        m_ticker->stop();
    }
    // Forgetting the keys and the fitted box makes the next estimate count as new, even if it is
    // the same one shown again. The empty publish is skipped when the slot is already empty.
    if (!shown) {
        m_lastAutoViewKey.clear();
        m_lastBuildKey.clear();
        m_lastFittedBounds.reset();
        if (!context().scene.layers(MapSlot::Hypo).isEmpty()) {
            publish({});
        }
        return;
    }

    // Rebuilds for other reasons, such as a changed setting, leave the key as it is and queue no
    // view update; the ticker covers those. The queued call runs from the event loop, after this
    // method has returned.
    const QString buildKey = buildKeyOf(*m_estimates, m_warningActive);
    if (buildKey != m_lastBuildKey) {
        m_lastBuildKey = buildKey;
        // After the frame, at the wall-clock time it then has.
        QMetaObject::invokeMethod(
            this, [this] { updateAutoView(context().clock.nowMs()); }, Qt::QueuedConnection);
    }
    // The lambdas hold the shared estimates and clock value instead of this, so the layer does not
    // depend on the view's lifetime. Painting and frameKey build their painter from the same two
    // values, which keeps the key in step with the picture.
    publish({std::make_shared<PainterLayer>(
                 [estimates = m_estimates, clockMs = m_clockMs](QPainter& painter,
                                                                const MapCamera& camera) {
                     HypoWavePainter(camera, *estimates, *clockMs).paint(painter, camera.size());
                 },
                 PainterLayerOptions{
                     .animating = [] { return true; },
                     .frameKey =
                         [estimates = m_estimates, clockMs = m_clockMs](const MapCamera& camera) {
                             return HypoWavePainter(camera, *estimates, *clockMs)
                                 .frameKey(camera.size());
                         }}),
             crossLayerOf(*m_estimates)});
}

// The rings repaint on the map's frame clock while their layer animates; the
// tick moves the instant they are drawn at.
void HypoLayers::onTick() {
    const qint64 now = context().clock.nowMs();
    *m_clockMs = now;
    // The time is noted before the attempt, so an attempt that leads to no fit also waits a full
    // interval for the next.
    if (now - m_lastAttemptMs >= kAutoViewIntervalMs) {
        m_lastAttemptMs = now;
        updateAutoView(now);
    }
}

void HypoLayers::updateAutoView(qint64 nowMs) {
    // An active warning suspends fitting here. The last fit is forgotten, so that the first update
    // after the warning fits the view again however little the estimates have moved.
    if (m_estimates->isEmpty() || !m_settings || m_warningActive) {
        m_lastAutoViewKey.clear();
        m_lastFittedBounds.reset();
        return;
    }
    // Nothing is reset here: when the setting is turned on again, the same events are compared
    // with the box of the last fit.
    if (!m_settings->autoZoom) {
        return;
    }
    const QString key = eventsKey(*m_estimates);
    // Another set of events drops the old box, so a new event is fitted even where its bounds are
    // close to the old ones.
    if (key != m_lastAutoViewKey) {
        m_lastAutoViewKey = key;
        m_lastFittedBounds.reset();
    }
    const std::optional<LatLngBounds> bounds = hypo_layers::hypoViewBoundsAll(*m_estimates, nowMs);
    if (!bounds || !viewChanged(*bounds)) {
        return;
    }
    // The box is remembered only if the fit was accepted; otherwise the next attempt compares with
    // the earlier box and may try again.
    if (context().autoView.fitBounds(
            *bounds, MapAutoView::boundsSignature(*bounds, QStringLiteral("hypo-view")),
            kAutoViewPadding, kAutoViewMinZoom, kAutoViewMaxZoom)) {
        m_lastFittedBounds = bounds;
    }
}

// The view follows an estimate that grows by more than 4 % or moves by more
// than a quarter of the old span.
bool HypoLayers::viewChanged(const LatLngBounds& bounds) const {
    // With an old box 4 degrees high and 6 wide the span is 10: a new span above 10.4 counts, as
    // does a centre moved by more than 2.5, north-south and east-west shifts added together. A box
    // that only shrinks about its centre does not count.
    if (!m_lastFittedBounds) {
        return true;
    }
    const LatLngBounds& old = *m_lastFittedBounds;
    const double oldSpan = spanSum(old);
    if (oldSpan <= 0 || spanSum(bounds) > kViewGrowth * oldSpan) {
        return true;
    }
    const double moved = std::abs((bounds.north + bounds.south) / 2 - (old.north + old.south) / 2) +
                         std::abs((bounds.east + bounds.west) / 2 - (old.east + old.west) / 2);
    return moved > kCentreShiftShare * oldSpan;
}

}  // namespace varnek
