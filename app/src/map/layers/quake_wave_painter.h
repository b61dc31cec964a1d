#pragma once

#include <QList>
#include <QSizeF>
#include <QtGlobal>

#include "map/layers/wave_ring_brush.h"

class QPainter;

namespace varnek {

class NativeCore;
struct EarthquakeEvent;

// The fronts of the active early warnings at one instant: solid P and S
// rings, or, for an assumed hypocentre, an orange circle on the epicentre.
// The first event of the list is painted last, on top.
class QuakeWavePainter {
public:
    static constexpr double kAssumedCircleRadiusPx = 10.0;

    // core: the native core the fronts are measured with; none for the fixed speeds.
    QuakeWavePainter(const MapCamera& camera, const QList<EarthquakeEvent>& ringEvents,
                     qint64 nowMs, NativeCore* core);

    void paint(QPainter& painter, const QSizeF& size) const;
    // What paint draws on a canvas of size, as a key: equal keys paint equal pixels.
    quint64 frameKey(const QSizeF& size) const;

private:
    const MapCamera& m_camera;
    const QList<EarthquakeEvent>& m_events;
    qint64 m_nowMs;
    NativeCore* m_core;
    WaveRingBrush m_brush;
};

}  // namespace varnek
