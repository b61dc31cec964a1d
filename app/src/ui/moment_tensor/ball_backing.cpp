/*
 * Centres a beachball drawing on a light disc: the constructor creates the ball as a child widget
 * and sizes itself around it, and the paint handler fills the disc underneath.
 */
#include "ui/moment_tensor/ball_backing.h"

#include <QPainter>

#include "ui/beachball/beachball.h"

namespace varnek {

namespace {

// A light card's colour, the one the ball is drawn for.
constexpr QRgb kLightBacking = 0xFFE9ECF1;

int backingMargin(int ballSize) {
    // A ball of 190 gets 190 / 24 = 7 pixels on each side, so the widget is 204 wide; below 96 the
    // margin is 3.
    return qMax(3, ballSize / 24);
}

}  // namespace

BallBacking::BallBacking(const MomentTensorSolution& solution, int ballSize, bool showAxes,
                         QWidget* parent)
    : QWidget(parent),
      m_ball(new Beachball(solution.beachballTensor(), ballSize, showAxes,
                           showAxes ? solution.beachballPAxis() : std::nullopt,
                           showAxes ? solution.beachballTAxis() : std::nullopt, this)) {
    setObjectName(QStringLiteral("ballBacking"));
    const int margin = backingMargin(ballSize);
    setFixedSize(ballSize + 2 * margin, ballSize + 2 * margin);
    m_ball->move(margin, margin);
}

void BallBacking::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kLightBacking));
    painter.drawEllipse(QRectF(rect()));
}

}  // namespace varnek
