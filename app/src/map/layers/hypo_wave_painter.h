#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

#include "map/layers/wave_ring_brush.h"

class QPainter;

namespace varnek {

struct HypoEstimate;

// The estimated P and S fronts of the local hypocentres at one instant, as
// dashed rings; the first estimate of the list is painted last, on top.
class HypoWavePainter {
public:
    HypoWavePainter(const MapCamera& camera, const QList<HypoEstimate>& estimates, qint64 nowMs);

    void paint(QPainter& painter, const QSizeF& size) const;
    // What paint draws on a canvas of size, as a key: equal keys paint equal pixels.
    quint64 frameKey(const QSizeF& size) const;

    // The red cross with a white outline and centre dot that marks an estimated
    // epicentre, filling the box.
    static void paintCross(QPainter& painter, const QRectF& box);

private:
    const MapCamera& m_camera;
    const QList<HypoEstimate>& m_estimates;
    qint64 m_nowMs;
    WaveRingBrush m_brush;
};

}  // namespace varnek
