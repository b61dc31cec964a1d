/*
 * Paints the estimated coast as dashed lines first and the gauges over it, projecting each
 * position with the camera at paint time. Gauges are drawn in list order, each as a stem, a base
 * dot and a head, with dashedLine serving both the coast and the text-only heads.
 */
#include "map/layers/tsunami/offshore_observation_painter.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>

#include "map/kit/projection/map_camera.h"

namespace varnek {

OffshoreObservationPainter::OffshoreObservationPainter(QList<OffshorePoint> points,
                                                       QList<QList<LatLng>> lines)
    : m_points(std::move(points)), m_lines(std::move(lines)) {}

void OffshoreObservationPainter::paint(QPainter& painter, const MapCamera& camera) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The round caps add 1 px to each end, so a 7 px dash looks 9 px long and a 6 px gap 4 px.
    painter.setPen(QPen(QColor::fromRgba(kCoastColor), 2.0, Qt::SolidLine, Qt::RoundCap));
    for (const QList<LatLng>& line : m_lines) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            dashedLine(painter, camera.latLngToScreen(line[i - 1]), camera.latLngToScreen(line[i]));
        }
    }
    const QSizeF size = camera.size();
    for (const OffshorePoint& point : m_points) {
        const QPointF at = camera.latLngToScreen(point.position);
        if (at.x() < -20.0 || at.x() > size.width() + 20.0 || at.y() < -60.0 ||
            at.y() > size.height() + 20.0) {
            continue;
        }
        const QColor color = point.mark.color;
        // 4 m gives a 36 px stem, while 0.5 m would give 4.5 px and is raised to 12, which keeps
        // the ring clear of the base dot.
        const QPointF top = at - QPointF(0.0, std::max(9.0 * point.mark.height, 12.0));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, 3.0));
        painter.drawLine(at, top);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kCoastColor));
        painter.drawEllipse(at, 3.0, 3.0);
        if (point.mark.textOnly) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(color, 2.0));
            // The bar is 18 px wide, so dashes of 3 with gaps of 3 make exactly three.
            dashedLine(painter, top - QPointF(9.0, 0.0), top + QPointF(9.0, 0.0), 3.0, 3.0);
            continue;
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, 2.2));
        painter.drawEllipse(top, 6.5, 6.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(top, 2.0, 2.0);
    }
    painter.restore();
}

void OffshoreObservationPainter::dashedLine(QPainter& painter, const QPointF& a, const QPointF& b,
                                            double dash, double gap) {
    const QLineF whole(a, b);
    const double length = whole.length();
    // Also keeps a zero length out of the division below.
    if (length < 0.5) {
        return;
    }
    const QPointF unit = (b - a) / length;
    // The last dash is cut at b: a length of 20 with the default pattern gives 0 to 7 and 13 to
    // 20. The sum of dash and gap must be above 0 for the loop to end.
    for (double s = 0.0; s < length; s += dash + gap) {
        painter.drawLine(a + unit * s, a + unit * std::min(s + dash, length));
    }
}

}  // namespace varnek
