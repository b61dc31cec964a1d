#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

#include "config/settings.h"
#include "map/kit/projection/lat_lng_bounds.h"
#include "map/map_layer_view.h"
#include "services/hypo/hypo_estimate.h"

namespace varnek {

class ClockTimer;

namespace hypo_layers {

// The box that shows every estimate with a finite epicentre: its P front at
// nowMs, its felt area and at least 40 km around it, and its triggers' shake
// box; widened by 8 % of its span and clamped to +-85 / +-180; none without one.
std::optional<LatLngBounds> hypoViewBoundsAll(const QList<HypoEstimate>& estimates, qint64 nowMs);

}  // namespace hypo_layers

// The program's own hypocentre estimates in the hypocentre slot of the scene:
// a red cross per epicentre and dashed P and S rings that keep growing between
// solves. While no early warning is active it keeps the automatic view on the
// estimates, following them as they grow or move.
class HypoLayers final : public MapLayerView {
    Q_OBJECT
public:
    static constexpr qint64 kAutoViewIntervalMs = 1000;
    static constexpr double kCrossPx = 46.0;

    explicit HypoLayers(const MapLayerContext& context);
    ~HypoLayers() override;

    bool isTicking() const;
    qint64 clockMs() const { return *m_clockMs; }

private:
    void buildLayers() override;
    void onTick();
    void updateAutoView(qint64 nowMs);
    bool viewChanged(const LatLngBounds& bounds) const;

    std::unique_ptr<ClockTimer> m_ticker;
    std::shared_ptr<qint64> m_clockMs;
    std::shared_ptr<const QList<HypoEstimate>> m_estimates;
    std::shared_ptr<const Settings> m_settings;
    bool m_warningActive = false;
    QString m_lastAutoViewKey;
    QString m_lastBuildKey;
    std::optional<LatLngBounds> m_lastFittedBounds;
    qint64 m_lastAttemptMs = 0;
};

}  // namespace varnek
