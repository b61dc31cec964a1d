#pragma once

#include <QList>
#include <QSizeF>
#include <QtGlobal>

#include "map/kit/projection/map_camera.h"

class QPainter;

namespace varnek {

// One cell of the shake grid, in degrees.
struct ShakeGridCell {
    double north = 0.0;
    double south = 0.0;
    double east = 0.0;
    double west = 0.0;

    friend bool operator==(const ShakeGridCell&, const ShakeGridCell&) = default;
};

// A value running back and forth between 1 and 0 over 650 ms per way, from 1
// down first; it holds its value while stopped.
class ShakePulse {
public:
    static constexpr qint64 kPeriodMs = 650;

    void start(qint64 nowMs);
    void stop();
    bool isRunning() const { return m_running; }
    // Moves the value to where it stands at nowMs.
    void advance(qint64 nowMs);
    double value() const { return m_value; }

private:
    bool m_running = false;
    qint64 m_startMs = 0;
    double m_startValue = 1.0;
    double m_value = 1.0;
};

// Fills and outlines the visible shake cells in amber, brighter and fainter
// with the pulse.
class ShakeDetectionPainter {
public:
    static constexpr double kMarginPx = 32.0;

    ShakeDetectionPainter(const MapCamera& camera, const QList<ShakeGridCell>& cells, double pulse);

    void paint(QPainter& painter, const QSizeF& size) const;

    // 0.3 .. 1.0: the eased pulse that scales both opacities.
    static double level(double pulse);

private:
    QRectF rectFor(const ShakeGridCell& cell) const;

    const MapCamera& m_camera;
    const QList<ShakeGridCell>& m_cells;
    double m_pulse;
};

}  // namespace varnek
