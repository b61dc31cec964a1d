#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

#include "config/settings.h"
#include "map/kit/projection/lat_lng_bounds.h"
#include "map/map_layer_view.h"
#include "models/earthquake_event.h"

namespace varnek {

class ClockTimer;
class NativeCore;
class NativeCoreSource;

// Where an earthquake's wave fronts stand at an instant and which box shows
// one or more events. Pure functions of their arguments and the travel-time
// table; nowMs comes from the caller's Clock, core (none when the native core is
// not open) from the caller's scope.
namespace quake_layers {

// The P (sWave false) or S front radius in metres at nowMs: the JMA table
// inside Japan, else the native core, else fixed crustal speeds; at least 1 m,
// also when the origin time does not parse.
double waveRadiusMeters(const EarthquakeEvent& event, qint64 nowMs, bool sWave, NativeCore* core);

// The box of the events' P fronts and felt areas with an 8 % margin, clamped to
// +-85 deg latitude and cut at +-180 deg longitude; none without a usable event.
std::optional<LatLngBounds> quakeViewBounds(const QList<EarthquakeEvent>& events, qint64 nowMs,
                                            NativeCore* core);

// The box of the P fronts of events with a real hypocentre with a 10 % margin,
// unclamped, so it may run past +-180; none without such an event.
std::optional<LatLngBounds> pWaveBounds(const QList<EarthquakeEvent>& events, qint64 nowMs,
                                        NativeCore* core);

// The distance in km (0..3000) up to which the estimated JMA class is at least
// "1"; 0 for a magnitude that is not positive or a depth that is not finite.
double intensityRadiusKm(double depthKm, double latitude, double longitude, double magnitude);

}  // namespace quake_layers

// The active earthquakes and early warnings in the quake slot of the scene:
// an epicentre marker per event and the growing P and S rings of every
// warning, with the automatic view kept on the newest warning's rings. While
// only shake triggers are present it leaves the view to the shake layer.
class QuakeLayers final : public MapLayerView {
    Q_OBJECT
public:
    static constexpr qint64 kAutoViewIntervalMs = 1000;
    static constexpr double kBoundsGrowth = 1.04;
    static constexpr double kMarkerPx = 40.0;

    explicit QuakeLayers(const MapLayerContext& context);
    ~QuakeLayers() override;

    // The frame ticker runs exactly while a warning's rings are drawn.
    bool isTicking() const;
    // The instant the rings are drawn at: the wall clock of the last tick.
    qint64 clockMs() const { return *m_clockMs; }

private:
    void buildLayers() override;
    void onTick();
    void updateAutoView(const QList<EarthquakeEvent>& events, const Settings& settings,
                        qint64 nowMs);
    bool boundsGrew(const LatLngBounds& bounds) const;

    std::unique_ptr<ClockTimer> m_ticker;
    std::shared_ptr<qint64> m_clockMs;
    QString m_lastAutoViewKey;
    std::optional<LatLngBounds> m_lastFittedBounds;
    QString m_lastBuildKey;
    qint64 m_lastAttemptMs = 0;
    std::shared_ptr<const QList<EarthquakeEvent>> m_ringEvents;
    std::shared_ptr<const Settings> m_settings;
    NativeCoreSource& m_nativeCore;
    bool m_shakeYield = false;
};

}  // namespace varnek
