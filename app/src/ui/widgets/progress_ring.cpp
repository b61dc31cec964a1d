/*
 * Draws an arc whose angle is worked out from the clock's time at each paint, not advanced from
 * frame to frame. A late or dropped frame therefore makes the motion coarser but does not slow it.
 */
#include "ui/widgets/progress_ring.h"

#include <QPainter>

#include "clock/clock.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr qint64 kProgressRingTurnMs = 1'000;
constexpr int kProgressRingSweepDegrees = 270;

}  // namespace

ProgressRing::ProgressRing(Clock& clock, int size, double strokeWidth, QWidget* parent)
    : ClockAnimatedWidget(clock, parent), m_strokeWidth(strokeWidth) {
    setFixedSize(size, size);
}

void ProgressRing::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.isValid() ? m_color : viewTheme(*this)->colors.primary;
    QPen pen(color, m_strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen straddles its path, so half the stroke keeps the arc inside the widget.
    const double inset = m_strokeWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qint64 turn = clock().monotonicMs() % kProgressRingTurnMs;
    // Starts at twelve o'clock and falls as time passes: 250 ms into a turn gives 90 - 90 = 0,
    // three o'clock.
    const int start = 90 - int(turn * 360 / kProgressRingTurnMs);
    // Angles in sixteenths of a degree, turning clockwise.
    painter.drawArc(box, start * 16, -kProgressRingSweepDegrees * 16);
}

}  // namespace varnek
