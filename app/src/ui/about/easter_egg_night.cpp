/*
 * Paints the night scene from the lit count alone: a gradient sky, a scatter of faint stars, the
 * whale's lines, then its seven stars. Nothing is kept between calls, so the same count gives the
 * same picture. The layers go back to front, which lets the star dots cover the line ends that
 * meet in them.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>

#include "ui/about/easter_egg_scenes.h"

namespace varnek::easter_egg_scenes {

namespace {

constexpr int kFaintStars = 42;
constexpr quint32 kFaintStarSeed = 11;
const QColor kWarmStar(0xFF, 0xD4, 0x79);
const QColor kDimStar(0x8A, 0x93, 0xA6);

void paintFaintStars(QPainter& painter) {
    // The same seed every time: the sky never changes between openings.
    QRandomGenerator random(kFaintStarSeed);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 120));
    // Each star takes x, y and radius from the one sequence in this order; swapping the calls
    // would rearrange the whole sky.
    for (int i = 0; i < kFaintStars; ++i) {
        const qreal x = random.bounded(kFrameWidth);
        const qreal y = random.bounded(kFrameHeight);
        // bounded(1.0) stays below 1, so the radius runs from 0.35 to just under 1.35.
        const qreal radius = 0.35 + random.bounded(1.0);
        painter.drawEllipse(QPointF(x, y), radius, radius);
    }
}

}  // namespace

void paintNightSky(QPainter& painter, int lit) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kFrameHeight);
    sky.setColorAt(0, QColor(0x0B, 0x16, 0x33));
    sky.setColorAt(1, QColor(0x1C, 0x2C, 0x5C));
    painter.fillRect(QRectF(0, 0, kFrameWidth, kFrameHeight), sky);
    paintFaintStars(painter);

    // Clamping to 0..7 keeps the star indexes below inside the array.
    const int shown = std::clamp(lit, 0, kStarCount);
    QColor line = kWarmStar;
    line.setAlphaF(0.7f);
    painter.setPen(QPen(line, 1.5));
    painter.setBrush(Qt::NoBrush);
    // A line joins two lit neighbours: 3 lit stars give 2 lines, 0 or 1 give none.
    for (int k = 1; k < shown; ++k) {
        painter.drawLine(kWhaleStars[static_cast<size_t>(k - 1)],
                         kWhaleStars[static_cast<size_t>(k)]);
    }
    // The full count closes the outline: the last star back to index 4, then a curve from there to
    // the first star.
    if (shown == kStarCount) {
        painter.drawLine(kWhaleStars[6], kWhaleStars[4]);
        QPainterPath belly(kWhaleStars[4]);
        belly.quadTo(QPointF(141, 130), kWhaleStars[0]);
        painter.drawPath(belly);
    }
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < kStarCount; ++k) {
        const bool on = k < shown;
        painter.setBrush(on ? kWarmStar : kDimStar);
        const qreal radius = on ? 3.3 : 2.0;
        painter.drawEllipse(kWhaleStars[static_cast<size_t>(k)], radius, radius);
    }
    painter.restore();
}

}  // namespace varnek::easter_egg_scenes
