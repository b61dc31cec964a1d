#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include "models/lat_lng.h"

class QPainter;

namespace varnek {

class MapCamera;

// One offshore gauge: its reading clamped to 0..12 m (0 without a usable
// one), whether it reported only a text, and its colour.
struct OffshoreObservationMark {
    QString name;
    double height = 0.0;
    bool textOnly = false;
    QColor color;

    friend bool operator==(const OffshoreObservationMark&,
                           const OffshoreObservationMark&) = default;
};

struct OffshorePoint {
    LatLng position;
    OffshoreObservationMark mark;

    friend bool operator==(const OffshorePoint&, const OffshorePoint&) = default;
};

// Draws the coast estimated from offshore readings as a grey-blue dashed line
// and every gauge as a stem rising 9 px per metre topped by a ring, or by a
// short dashed bar when the gauge gave only a text.
class OffshoreObservationPainter {
public:
    static constexpr QRgb kCoastColor = 0xFF8FA9BC;
    static constexpr QRgb kNoReadingColor = 0xFF9BB3C4;

    // points: lowest first, so that higher stems cover lower ones.
    OffshoreObservationPainter(QList<OffshorePoint> points, QList<QList<LatLng>> lines);

    void paint(QPainter& painter, const MapCamera& camera) const;

    // Dashes from a to b with the painter's pen, each restarting at a.
    static void dashedLine(QPainter& painter, const QPointF& a, const QPointF& b, double dash = 7.0,
                           double gap = 6.0);

    friend bool operator==(const OffshoreObservationPainter&,
                           const OffshoreObservationPainter&) = default;

private:
    QList<OffshorePoint> m_points;
    QList<QList<LatLng>> m_lines;
};

}  // namespace varnek
