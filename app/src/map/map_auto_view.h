#pragma once

#include "map/kit/projection/lat_lng_bounds.h"
#include "models/lat_lng.h"

#include <QMarginsF>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace varnek {

class Clock;
class ClockTimer;
class MapController;

// Moves the camera on behalf of the layers that show new events. It stands
// back while the user handles the map, keeps fits 800 ms apart and the same
// key 10 s apart, and flies 650 ms to the centre and zoom that fit the bounds.
class MapAutoView {
public:
    static constexpr qint64 kHoldOffMs = 1500;
    static constexpr qint64 kMinSpacingMs = 800;
    static constexpr qint64 kSameKeyPauseMs = 10'000;
    static constexpr qint64 kAnimationMs = 650;

    MapAutoView(MapController& controller, Clock& clock);
    ~MapAutoView();
    MapAutoView(const MapAutoView&) = delete;
    MapAutoView& operator=(const MapAutoView&) = delete;

    // True when a flight was started. A refused or degenerate request leaves a
    // running flight alone; a degenerate one still counts as run.
    bool fitBounds(const LatLngBounds& bounds, const QString& key, const QMarginsF& margins,
                   double minZoom = 5.0, double maxZoom = 10.0);
    void markUserInteracting();
    // Ends a flight in progress where the camera is; the spacing of fits still counts it.
    void stopAnimation();
    bool userInteracting() const;
    void reset();

    // prefix:south:west:north:east, three decimals each.
    static QString boundsSignature(const LatLngBounds& bounds, const QString& prefix);

private:
    struct Target {
        LatLng center;
        double zoom;
    };

    bool shouldRun(const QString& key);
    std::optional<Target> fitTarget(const LatLngBounds& bounds, const QMarginsF& margins,
                                    double minZoom, double maxZoom) const;
    void animateTo(const LatLng& center, double zoom);
    void onTick();

    MapController& m_controller;
    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_ticker;
    std::optional<qint64> m_holdOffUntilMs;
    QString m_lastKey;
    std::optional<qint64> m_lastRunMs;
    qint64 m_tickerStartMs = 0;
    std::optional<LatLng> m_startCenter;
    std::optional<LatLng> m_endCenter;
    double m_startZoom = 0.0;
    double m_endZoom = 0.0;
    qint64 m_durationMs = 0;
};

}  // namespace varnek
