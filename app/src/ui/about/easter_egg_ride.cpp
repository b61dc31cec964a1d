/*
 * Paints the ride from a single number, the phase, in the 300 by 150 frame. The landscape comes
 * first, the bicycle over it and the pelican on top. The phase shifts the road dashes directly and
 * also becomes one turn angle, which drives the spokes and the pedals and whose sine lifts and
 * lowers the bird. Each of these motions is back at its start when the phase reaches 1, so the
 * wrap to 0 shows no jump.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "ui/about/easter_egg_scenes.h"

namespace varnek::easter_egg_scenes {

namespace {

constexpr qreal kRoadTop = 126;
constexpr qreal kDashLine = 139;
constexpr qreal kDashLength = 29;
constexpr qreal kDashPeriod = 52;
// Both hubs lie at y 106, and with a wheel radius of 22 the wheels reach y 128, just below the
// road's top edge at 126. Moving a hub or the road alone would make the bicycle float or sink.
constexpr QPointF kRearHub(91, 106);
constexpr QPointF kFrontHub(221, 106);
constexpr QPointF kSeatTop(127, 70);
constexpr QPointF kCrank(150, 107);
constexpr QPointF kHead(191, 72);
constexpr qreal kCrankRadius = 9;

const QColor kRideInk(0x2B, 0x2D, 0x33);
const QColor kFrameRed(0xE4, 0x57, 0x2E);
const QColor kPelicanWhite(0xF7, 0xF5, 0xEE);
const QColor kPelicanShade(0xD8, 0xD4, 0xC8);
const QColor kBeakOrange(0xF4, 0xA2, 0x59);

void paintLandscape(QPainter& painter, qreal phase) {
    QLinearGradient sky(0, 0, 0, kRoadTop);
    sky.setColorAt(0, QColor(0xCF, 0xE8, 0xFF));
    sky.setColorAt(1, QColor(0xFF, 0xF4, 0xDE));
    // The sky fills the whole frame although its gradient ends at the road's top; the hills and
    // the road are then painted over the lower part.
    painter.fillRect(QRectF(0, 0, kFrameWidth, kFrameHeight), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xD1, 0x66));
    painter.drawEllipse(QPointF(254, 32), 15, 15);

    QPainterPath farHill(QPointF(0, 104));
    farHill.cubicTo(60, 70, 120, 72, 170, 100);
    farHill.cubicTo(210, 80, 260, 74, 300, 96);
    farHill.lineTo(300, kRoadTop);
    farHill.lineTo(0, kRoadTop);
    painter.fillPath(farHill, QColor(0xB5, 0xDB, 0xA8));
    QPainterPath nearHill(QPointF(0, 118));
    nearHill.cubicTo(70, 96, 150, 100, 210, 116);
    nearHill.cubicTo(240, 108, 280, 104, 300, 110);
    nearHill.lineTo(300, kRoadTop);
    nearHill.lineTo(0, kRoadTop);
    painter.fillPath(nearHill, QColor(0x86, 0xC2, 0x7E));

    painter.fillRect(QRectF(0, kRoadTop, kFrameWidth, kFrameHeight - kRoadTop),
                     QColor(0x5B, 0x5F, 0x66));
    painter.setBrush(QColor(0xF4, 0xF1, 0xE8));
    // One cycle moves the dashes left by exactly one period, so phase 1 looks like phase 0. Dash 6
    // starts at x 312, beyond the right edge, and by phase 0.5 it has come in to 286, which keeps
    // the right side of the road filled.
    for (int i = -1; i <= 6; ++i) {
        const qreal x = kDashPeriod * i - kDashPeriod * phase;
        painter.drawRect(QRectF(x, kDashLine - 1.2, kDashLength, 2.4));
    }
}

void paintWheel(QPainter& painter, QPointF hub, qreal turn) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kRideInk, 3.2));
    painter.drawEllipse(hub, 22, 22);
    painter.setPen(QPen(QColor(0x9A, 0xA3, 0xAD), 1.2));
    painter.drawEllipse(hub, 18, 18);
    painter.setPen(QPen(QColor(0x9A, 0xA3, 0xAD), 0.8));
    for (int i = 0; i < 8; ++i) {
        // The eight spokes are 45 degrees apart. Since y grows downwards, a growing turn rotates
        // them clockwise, which suits a ride to the right.
        const qreal angle = i * std::numbers::pi / 4 + turn;
        painter.drawLine(hub, hub + QPointF(std::cos(angle), std::sin(angle)) * 17);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRideInk);
    painter.drawEllipse(hub, 3.2, 3.2);
}

void paintBicycle(QPainter& painter, qreal turn) {
    // The wheels go first so that the frame bars lie over their hubs. Only the wheels take the
    // turn; the frame itself has fixed points.
    paintWheel(painter, kRearHub, turn);
    paintWheel(painter, kFrontHub, turn);
    QPen bar(kFrameRed, 3.2);
    bar.setCapStyle(Qt::RoundCap);
    painter.setPen(bar);
    painter.drawLine(kRearHub, kSeatTop);
    painter.drawLine(kRearHub, kCrank);
    painter.drawLine(kSeatTop, kCrank);
    painter.drawLine(kSeatTop, kHead);
    painter.drawLine(kCrank, kHead);
    painter.drawLine(kHead, kFrontHub);
    QPen handlebar(kRideInk, 2.6);
    handlebar.setCapStyle(Qt::RoundCap);
    painter.setPen(handlebar);
    painter.drawLine(kHead, QPointF(187, 60));
    painter.drawLine(QPointF(187, 60), QPointF(199, 58));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRideInk);
    painter.drawRoundedRect(QRectF(kSeatTop.x() - 10, kSeatTop.y() - 4, 18, 4.5), 2, 2);
}

// The bob moves the hip, knees, body, neck and head together, while the pedals follow the turn
// alone, so the legs bend between the two.
void paintPelican(QPainter& painter, qreal bob, qreal turn) {
    // The legs first, so the body hides where they join it.
    const QPointF hip(136, 64 + bob);
    // The knees differ by 2 units in height, which keeps the two thighs from falling on one line.
    const std::array<QPointF, 2> knees{QPointF(152, 80 + bob), QPointF(152, 82 + bob)};
    QPen leg(kBeakOrange, 2.4);
    leg.setCapStyle(Qt::RoundCap);
    leg.setJoinStyle(Qt::RoundJoin);
    for (int j = 0; j < 2; ++j) {
        // The pedals are half a turn apart: at turn 0 the first is at (159, 107) and the second at
        // (141, 107), 9 units either side of the crank.
        const qreal angle = j * std::numbers::pi + turn;
        const QPointF pedal = kCrank + QPointF(std::cos(angle), std::sin(angle)) * kCrankRadius;
        painter.setPen(QPen(kRideInk, 1.6));
        painter.drawLine(kCrank, pedal);
        painter.setPen(leg);
        painter.drawPolyline(QPolygonF{hip, knees[static_cast<size_t>(j)], pedal});
    }

    painter.setPen(QPen(kPelicanShade, 1));
    painter.setBrush(kPelicanWhite);
    QPainterPath body(QPointF(112, 50 + bob));
    body.cubicTo(118, 34 + bob, 150, 30 + bob, 164, 44 + bob);
    body.cubicTo(168, 58 + bob, 150, 70 + bob, 130, 68 + bob);
    body.cubicTo(120, 66 + bob, 112, 60 + bob, 104, 50 + bob);
    body.closeSubpath();
    painter.drawPath(body);
    QPainterPath wing(QPointF(124, 46 + bob));
    wing.cubicTo(136, 38 + bob, 152, 42 + bob, 156, 52 + bob);
    wing.cubicTo(146, 58 + bob, 132, 58 + bob, 124, 46 + bob);
    painter.setBrush(kPelicanShade);
    painter.drawPath(wing);

    // The neck is a thick stroke, not a filled shape. The head is drawn after it, over its upper
    // end.
    QPen neck(kPelicanWhite, 7);
    neck.setCapStyle(Qt::RoundCap);
    painter.setPen(neck);
    // Without this the open curve would be filled with the white brush left from the wing's and
    // body's drawing steps.
    painter.setBrush(Qt::NoBrush);
    QPainterPath neckCurve(QPointF(158, 44 + bob));
    neckCurve.quadTo(172, 36 + bob, 170, 22 + bob);
    painter.drawPath(neckCurve);
    painter.setPen(QPen(kPelicanShade, 1));
    painter.setBrush(kPelicanWhite);
    painter.drawEllipse(QPointF(171, 17 + bob), 8, 7.5);

    QPainterPath beak(QPointF(177, 14 + bob));
    beak.lineTo(216, 22 + bob);
    beak.quadTo(204, 36 + bob, 178, 25 + bob);
    beak.closeSubpath();
    painter.setPen(QPen(kBeakOrange.darker(125), 0.8));
    painter.setBrush(kBeakOrange);
    painter.drawPath(beak);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRideInk);
    painter.drawEllipse(QPointF(173.5, 15 + bob), 1.4, 1.4);
}

}  // namespace

void paintRide(QPainter& painter, qreal phase) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Two wheel turns and two beats of the bob in one cycle of the road.
    const qreal turn = 4 * std::numbers::pi * phase;
    paintLandscape(painter, phase);
    paintBicycle(painter, turn);
    // The bob swings 1.8 units either way. At phase 0.125 the turn is a quarter circle, its sine
    // is 1, and the bird is at its lowest because y grows downwards.
    paintPelican(painter, 1.8 * std::sin(turn), turn);
    painter.restore();
}

}  // namespace varnek::easter_egg_scenes
