/*
 * Draws a moving segment whose place follows from the clock's time alone. No position is kept
 * between paints, so a late or skipped frame does not slow the sweep.
 */
#include "ui/detail/thin_progress_bar.h"

#include <QPainter>

#include <algorithm>

#include "clock/clock.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr qint64 kSweepMs = 1'500;
// The segment's share of the width; it enters at the left edge and leaves at the right.
constexpr double kSegmentShare = 0.3;
constexpr double kTrackOpacity = 0.24;

}  // namespace

ThinProgressBar::ThinProgressBar(Clock& clock, QWidget* parent)
    : ClockAnimatedWidget(clock, parent) {
    setFixedHeight(kHeight);
}

void ThinProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor primary = viewTheme(*this)->colors.primary;
    QColor track = primary;
    track.setAlphaF(float(kTrackOpacity));
    painter.fillRect(rect(), track);
    const double phase = double(clock().monotonicMs() % kSweepMs) / double(kSweepMs);
    const double segment = width() * kSegmentShare;
    // Starts one segment left of the bar and ends at its right edge. At 750 ms the phase is 0.5,
    // so a bar 1000 wide has its segment from 350 to 650.
    const double left = -segment + phase * (width() + segment);
    const double right = std::min(left + segment, double(width()));
    // Cuts off what lies outside the bar; at phase 0 the width left is 0.
    painter.fillRect(QRectF(std::max(left, 0.0), 0, right - std::max(left, 0.0), height()),
                     primary);
}

}  // namespace varnek
