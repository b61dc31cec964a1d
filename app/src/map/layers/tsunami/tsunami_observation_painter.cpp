/*
 * Places each pillar's foot through the frame's camera, skips those outside the margins, and fills
 * the rest as plain rectangles in list order, so later pillars cover earlier ones.
 */
#include "map/layers/tsunami/tsunami_observation_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace varnek {

TsunamiObservationPainter::TsunamiObservationPainter(QList<TsunamiPillar> pillars)
    : m_pillars(std::move(pillars)) {}

void TsunamiObservationPainter::paint(QPainter& painter, const MapCamera& camera) const {
    const QSizeF size = camera.size();
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const TsunamiPillar& pillar : m_pillars) {
        const QPointF at = camera.latLngToScreen(pillar.position);
        if (at.x() < -kBarWidth || at.x() > size.width() + kBarWidth || at.y() < -180.0 ||
            at.y() > size.height() + kBarWidth) {
            continue;
        }
        paintBamboo(painter, at.x() - kBarWidth / 2.0, at.y(), pillar.height, pillar.color);
    }
    painter.restore();
}

void TsunamiObservationPainter::paintBamboo(QPainter& painter, double left, double bottom,
                                            double height, const QColor& color) {
    if (height <= 0.0) {
        painter.fillRect(QRectF(left, bottom - 5.0, kBarWidth, 5.0), color);
        return;
    }
    // The 5 px minimum keeps small waves visible: 0.2 m would be only 1.8 px.
    const double barHeight = std::max(kPixelsPerMetre * height, 5.0);
    const double top = bottom - barHeight;
    painter.fillRect(QRectF(left, top, kBarWidth, barHeight), color);
    QColor notch(Qt::white);
    notch.setAlphaF(0.9);
    const int wholeMetres = static_cast<int>(std::floor(height));
    for (int metre = 1; metre <= wholeMetres; ++metre) {
        // The notch is centred on its metre line, and one that would stick out of the top is
        // dropped. A 2.5 m bar, 22.5 px tall, gets notches at 1 and 2 m; a bar of exactly 2 m gets
        // only the first.
        const double y = bottom - kPixelsPerMetre * metre - 0.5;
        if (!(y > top)) {
            break;
        }
        painter.fillRect(QRectF(left, y, kBarWidth, 1.0), notch);
    }
}

}  // namespace varnek
