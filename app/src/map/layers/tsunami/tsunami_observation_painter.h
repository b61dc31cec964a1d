#pragma once

#include <QColor>
#include <QList>

#include "map/kit/projection/map_camera.h"
#include "models/lat_lng.h"

class QPainter;

namespace varnek {

// One tide station's pillar: the reading in metres, already clamped to 0..12.
struct TsunamiPillar {
    LatLng position;
    double height = 0.0;
    QColor color;

    friend bool operator==(const TsunamiPillar&, const TsunamiPillar&) = default;
};

// Draws a pillar per tide station: a 12-px bar rising 9 px per metre with a
// white notch at every whole metre, higher bars over lower ones; a station
// without a rise gets a flat 12 x 5 px block.
class TsunamiObservationPainter {
public:
    static constexpr double kBarWidth = 12.0;
    static constexpr double kPixelsPerMetre = 9.0;

    // pillars: lowest first, so that higher bars cover lower ones.
    explicit TsunamiObservationPainter(QList<TsunamiPillar> pillars);

    void paint(QPainter& painter, const MapCamera& camera) const;
    const QList<TsunamiPillar>& pillars() const { return m_pillars; }

    // The pillar whose left edge is at left and whose foot is at bottom.
    static void paintBamboo(QPainter& painter, double left, double bottom, double height,
                            const QColor& color);

private:
    QList<TsunamiPillar> m_pillars;
};

}  // namespace varnek
