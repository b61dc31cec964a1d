/*
 * Shows detected shaking as pulsing grid cells on the map and brings the camera to them. Changes
 * in the providers ask for a rebuild, and buildLayers() then either hides everything or starts the
 * pulse, turns the triggers into bounds and cells and publishes one painter layer. The ticker
 * advances the pulse, which the layer shares and reads at paint time, so the animation needs no
 * rebuild. Camera moves are queued until after the build and held back by the remembered key,
 * bounds and time of the last focus, which hide() clears.
 */
#include "map/layers/shake_detection_layers.h"

#include <QMarginsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "clock/clock.h"
#include "map/kit/layers/painter_layer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/widget/frame_interval.h"
#include "map/map_auto_view.h"
#include "state/settings_provider.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "state/sources/shake_trigger_provider.h"

namespace varnek {

const Provider<ConfirmedShakeTriggerNotifier> confirmedShakeTriggerProvider{
    [](ProviderScope& scope) {
        // Starts from the source's current state, then copies each state the source reports. The
        // raw pointer survives the return, which hands over the unique_ptr but leaves the object
        // where it is.
        ShakeTriggerNotifier& source = scope.read(shakeTriggerProvider);
        auto confirmed = std::make_unique<ConfirmedShakeTriggerNotifier>(source.state());
        source.listen(confirmed.get(),
                      [&source, target = confirmed.get()] { target->setState(source.state()); });
        return confirmed;
    }};

namespace shake_detection_layers {
namespace {

constexpr double kMaxLatitude = 85.0;
constexpr double kMaxLongitude = 180.0;
constexpr double kMarginShare = 0.12;
constexpr double kMinMarginDegrees = 0.06;

struct TriggerBox {
    double south, west, north, east;
};

std::optional<TriggerBox> boxOf(const QList<HypoTrigger>& triggers) {
    std::optional<TriggerBox> box;
    for (const HypoTrigger& trigger : triggers) {
        // A NaN in the first trigger would stay in the box for good, as no comparison with it is
        // true, and an infinity would stretch the box without end. If no trigger is finite, the
        // result is empty.
        if (!std::isfinite(trigger.lat) || !std::isfinite(trigger.lon)) {
            continue;
        }
        if (!box) {
            box = TriggerBox{trigger.lat, trigger.lon, trigger.lat, trigger.lon};
            continue;
        }
        box->south = std::min(box->south, trigger.lat);
        box->north = std::max(box->north, trigger.lat);
        box->west = std::min(box->west, trigger.lon);
        box->east = std::max(box->east, trigger.lon);
    }
    return box;
}

// Cells grow with the spread, which keeps the grid small: below 12 degrees it has at most seven
// cells a side. A spread of exactly 2 already gets cells of 1 degree.
double cellSizeFor(double spread) {
    if (spread < 2) {
        return 0.5;
    }
    if (spread < 6) {
        return 1.0;
    }
    if (spread < 12) {
        return 2.0;
    }
    return 5.0;  // also NaN
}

// The indices of the cells of size h from `from` to `to` that meet -limit..limit.
// Computed in doubles: a far-off but finite trigger must not overflow them.
std::pair<int, int> indexRange(double from, double to, double h, double limit) {
    const double first = std::max(std::floor(from / h), std::floor(-limit / h));
    // The last cell is the one that still begins below the limit. With limit 85 and h 2 that is
    // ceil(42.5) - 1 = 42, the cell from 84 to 86, which shakeDetectionCells() cuts off at 85.
    const double last = std::min(std::floor(to / h), std::ceil(limit / h) - 1);
    // Written as a negation so that NaN also ends here. The pair {1, 0} is an empty range, which
    // the caller recognises by first > last.
    if (!(first <= last)) {
        return {1, 0};
    }
    return {static_cast<int>(first), static_cast<int>(last)};
}

}  // namespace

std::optional<LatLngBounds> shakeDetectionBounds(const QList<HypoTrigger>& triggers) {
    const std::optional<TriggerBox> box = boxOf(triggers);
    if (!box) {
        return std::nullopt;
    }
    // Triggers from 35 to 37 degrees get a margin of 0.24 on each side. The minimum gives a lone
    // trigger, whose box is a point, an area 0.12 degrees across.
    const double latMargin = std::max(kMarginShare * (box->north - box->south), kMinMarginDegrees);
    const double lonMargin = std::max(kMarginShare * (box->east - box->west), kMinMarginDegrees);
    return LatLngBounds{std::clamp(box->south - latMargin, -kMaxLatitude, kMaxLatitude),
                        std::clamp(box->west - lonMargin, -kMaxLongitude, kMaxLongitude),
                        std::clamp(box->north + latMargin, -kMaxLatitude, kMaxLatitude),
                        std::clamp(box->east + lonMargin, -kMaxLongitude, kMaxLongitude)};
}

QList<ShakeGridCell> shakeDetectionCells(const QList<HypoTrigger>& triggers) {
    const std::optional<TriggerBox> box = boxOf(triggers);
    if (!box) {
        return {};
    }
    // The wider axis sets one cell size for both. Every cell of the box is then listed, even one
    // that holds no trigger: latitudes 35.2 to 35.8 with h 0.5 give rows 70 and 71, which cover
    // 35.0 to 36.0.
    const double h = cellSizeFor(std::max(box->north - box->south, box->east - box->west));
    const auto [firstRow, lastRow] = indexRange(box->south, box->north, h, kMaxLatitude);
    const auto [firstColumn, lastColumn] = indexRange(box->west, box->east, h, kMaxLongitude);
    QList<ShakeGridCell> cells;
    if (firstRow > lastRow || firstColumn > lastColumn) {
        return cells;
    }
    cells.reserve(qsizetype(lastRow - firstRow + 1) * (lastColumn - firstColumn + 1));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            cells.append({std::clamp(row * h + h, -kMaxLatitude, kMaxLatitude),
                          std::clamp(row * h, -kMaxLatitude, kMaxLatitude),
                          std::clamp(column * h + h, -kMaxLongitude, kMaxLongitude),
                          std::clamp(column * h, -kMaxLongitude, kMaxLongitude)});
        }
    }
    return cells;
}

}  // namespace shake_detection_layers

namespace {

const QMarginsF kFocusPadding(110, 140, 110, 100);
constexpr double kFocusMinZoom = 6.0;
constexpr double kFocusMaxZoom = 9.0;

// Height plus width in degrees: bounds that merely move keep their sum and so do not count as
// grown.
double spanSum(const LatLngBounds& bounds) {
    return std::abs(bounds.north - bounds.south) + std::abs(bounds.east - bounds.west);
}

// Focus follows only growth of more than 18 %, never shrinking or drift.
bool grew(const LatLngBounds& bounds, const LatLngBounds& before) {
    const double old = spanSum(before);
    // A previous span of zero allows no ratio, so whatever follows it counts as growth.
    return old <= 0 || spanSum(bounds) > ShakeDetectionLayers::kFocusGrowth * old;
}

}  // namespace

ShakeDetectionLayers::ShakeDetectionLayers(const MapLayerContext& context)
    : MapLayerView(context, MapSlot::ShakeDetection),
      m_ticker(context.clock.createTimer()),
      m_pulse(std::make_shared<ShakePulse>()) {
    connect(m_ticker.get(), &ClockTimer::timeout, this, &ShakeDetectionLayers::onTick);
    ProviderScope& scope = context.scope;
    scope.listen(settingsProvider, this, [this](const auto&) { rebuild(); });
    scope.listen(confirmedShakeTriggerProvider, this, [this](const auto&) { rebuild(); });
    scope.listenSelect(earthquakeProvider, this, activeEewsOf, [this](const auto&) { rebuild(); });
    // Only the coming and going of an estimate matters here, not its values. While hidden, a
    // rebuild would change nothing, as buildLayers() looks at the estimate only after it has
    // decided to show the cells.
    scope.listenSelect(
        hypoProvider, this,
        [](const std::optional<HypoEstimate>& hypo) { return hypo.has_value(); },
        [this](bool) {
            if (m_shown) {
                rebuild();
            }
        });
    rebuild();
}

ShakeDetectionLayers::~ShakeDetectionLayers() {
    m_ticker->stop();
}

bool ShakeDetectionLayers::isPulsing() const {
    return m_pulse->isRunning();
}

void ShakeDetectionLayers::hide() {
    m_shown = false;
    m_pulse->stop();
    m_ticker->stop();
    // Forgetting the last focus lets the next detection move the camera at once, without waiting
    // out the spacing or having to outgrow the old bounds.
    m_lastFocusKey.clear();
    m_lastFocusedBounds.reset();
    m_lastFocusMs.reset();
    // Rebuilds keep coming while nothing is shown; an empty slot is not published again.
    if (!context().scene.layers(MapSlot::ShakeDetection).isEmpty()) {
        publish({});
    }
}

void ShakeDetectionLayers::buildLayers() {
    ProviderScope& scope = context().scope;
    const Settings& settings = *scope.watch(settingsProvider);
    const QList<HypoTrigger>& triggers = *scope.watch(confirmedShakeTriggerProvider);
    const std::optional<LatLngBounds> bounds =
        shake_detection_layers::shakeDetectionBounds(triggers);
    // The test of the bounds catches triggers that all lack finite coordinates, and the code below
    // dereferences them relying on it.
    if (!settings.hypoEnabled || triggers.isEmpty() ||
        models::hasActiveEewEvent(scope.watch(earthquakeProvider)->activeEews) || !bounds) {
        hide();
        return;
    }
    m_shown = true;
    // Started only from rest: new triggers during a detection must not throw the pulse back to its
    // beginning.
    if (!m_pulse->isRunning()) {
        m_pulse->start(context().clock.nowMs());
        m_ticker->start(kMapFrameMs);
    }
    // The painter callback outlives this call, so it shares ownership of the list. A rebuild makes
    // a new list and leaves the one already published untouched.
    auto cells = std::make_shared<const QList<ShakeGridCell>>(
        shake_detection_layers::shakeDetectionCells(triggers));
    // Once there is an estimate, the cells are still drawn but the camera is no longer moved from
    // here.
    if (!scope.watch(hypoProvider)->has_value()) {
        maybeFocus(*bounds, triggers.size(), settings.autoZoom);
    }
    publish({std::make_shared<PainterLayer>(
        [cells, pulse = m_pulse](QPainter& painter, const MapCamera& camera) {
            ShakeDetectionPainter(camera, *cells, pulse->value()).paint(painter, camera.size());
        },
        PainterLayerOptions{.animating = [] { return true; }})});
}

void ShakeDetectionLayers::maybeFocus(const LatLngBounds& bounds, qsizetype triggerCount,
                                      bool autoZoom) {
    if (!autoZoom) {
        return;
    }
    const QString key =
        MapAutoView::boundsSignature(bounds, QStringLiteral("shake:%1").arg(triggerCount));
    if (key == m_lastFocusKey) {
        return;
    }
    // The key is not stored on this path or the next, so a later rebuild with the same triggers
    // can still focus once the time has passed.
    if (m_lastFocusMs && context().clock.nowMs() - *m_lastFocusMs < kFocusSpacingMs) {
        return;
    }
    if (m_lastFocusedBounds && !grew(bounds, *m_lastFocusedBounds)) {
        return;
    }
    // Stored before the move is queued, so that another rebuild with the same key does not queue
    // it twice.
    m_lastFocusKey = key;
    // After the frame, as the camera may not move while the layers are being built.
    QMetaObject::invokeMethod(
        this,
        [this, bounds, key] {
            // Bounds and time are stored only if the view accepted the move, so a refused one
            // neither starts the spacing nor raises the size to outgrow. The lambda copies the
            // bounds because the reference may be gone by then, and Qt drops the call if this
            // object is destroyed first.
            if (context().autoView.fitBounds(bounds, key, kFocusPadding, kFocusMinZoom,
                                             kFocusMaxZoom)) {
                m_lastFocusedBounds = bounds;
                m_lastFocusMs = context().clock.nowMs();
            }
        },
        Qt::QueuedConnection);
}

// The cells repaint on the map's frame clock while their layer animates; the
// tick moves the pulse.
void ShakeDetectionLayers::onTick() {
    m_pulse->advance(context().clock.nowMs());
}

}  // namespace varnek
