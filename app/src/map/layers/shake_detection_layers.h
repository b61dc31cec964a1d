#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

#include "map/kit/projection/lat_lng_bounds.h"
#include "map/layers/shake_detection_painter.h"
#include "map/map_layer_view.h"
#include "reactive/provider_scope.h"
#include "services/hypo/hypo_trigger.h"

namespace varnek {

class ClockTimer;

// The shake triggers the map draws: the value of shakeTriggerProvider, passed on
// unchanged.
using ConfirmedShakeTriggerNotifier = Notifier<QList<HypoTrigger>>;
extern const Provider<ConfirmedShakeTriggerNotifier> confirmedShakeTriggerProvider;

namespace shake_detection_layers {

// The box of the triggers with a finite position, padded by 12 % of its span
// and at least 0.06 deg on each side, clamped to +-85 / +-180; none without one.
std::optional<LatLngBounds> shakeDetectionBounds(const QList<HypoTrigger>& triggers);

// The whole rectangle of grid cells under the triggers' bounding box, rows
// then columns ascending, cells of 0.5, 1, 2 or 5 deg by the spread. Only cells
// that meet -85..85 / -180..180 are listed.
QList<ShakeGridCell> shakeDetectionCells(const QList<HypoTrigger>& triggers);

}  // namespace shake_detection_layers

// Marks where live stations shake: a grid of pulsing amber cells in the shake
// slot of the scene, and, while no local estimate exists, focuses the
// automatic view on the shaking region. Hidden while an early warning is
// active; the focus memory goes with it.
class ShakeDetectionLayers final : public MapLayerView {
    Q_OBJECT
public:
    static constexpr qint64 kFocusSpacingMs = 2000;
    static constexpr double kFocusGrowth = 1.18;

    explicit ShakeDetectionLayers(const MapLayerContext& context);
    ~ShakeDetectionLayers() override;

    bool isPulsing() const;

private:
    void buildLayers() override;
    void hide();
    void maybeFocus(const LatLngBounds& bounds, qsizetype triggerCount, bool autoZoom);
    void onTick();

    std::unique_ptr<ClockTimer> m_ticker;
    std::shared_ptr<ShakePulse> m_pulse;
    QString m_lastFocusKey;
    std::optional<LatLngBounds> m_lastFocusedBounds;
    std::optional<qint64> m_lastFocusMs;
    bool m_shown = false;
};

}  // namespace varnek
