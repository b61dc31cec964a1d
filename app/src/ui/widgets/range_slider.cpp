/*
 * Keeps a range as two whole step numbers and turns them into values or pixels when asked, so no
 * rounding builds up over a drag. xOf and stepAt map between steps and pixels with the same
 * margins and must change together. Mouse and arrow keys both end in moveThumb, which keeps the
 * lower step at or below the upper one, repaints and emits the change; setValues writes the steps
 * itself. m_focused names the thumb the keys move, and m_dragged is filled only from a left press
 * until the release.
 */
#include "ui/widgets/range_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "theme/app_theme.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kTrackHeight = 4;
// Room over the track for the dragged thumb's value.
constexpr int kLabelBand = 22;
// Comes to 22 + 18 + 8 = 48. paintEvent puts the track's centre at 22 + 9 + 4 = 35, so the focus
// halo, 12 in radius, spans 23 to 47 and is not cut off.
constexpr int kRangeSliderHeight = kLabelBand + 2 * RangeSlider::kThumbRadius + 8;
constexpr int kFocusRing = 3;

}  // namespace

// At least one step is kept because the step count is a divisor in valueAt and xOf. The range
// starts out as the whole scale.
RangeSlider::RangeSlider(double minimum, double maximum, int steps, QWidget* parent)
    : QWidget(parent),
      m_minimum(minimum),
      m_maximum(maximum),
      m_steps(std::max(1, steps)),
      m_upperStep(m_steps) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double RangeSlider::valueAt(int step) const {
    return m_minimum + (m_maximum - m_minimum) * step / m_steps;
}

void RangeSlider::setValues(double lower, double upper) {
    const auto snap = [this](double value) {
        const double share = (value - m_minimum) / (m_maximum - m_minimum);
        // On a scale of 0 to 10 in 20 steps, 3.3 gives 0.33 * 20 = 6.6, so step 7, which reads
        // back as 3.5. Values off the scale land on its ends.
        return std::clamp(int(std::lround(share * m_steps)), 0, m_steps);
    };
    m_lowerStep = snap(std::min(lower, upper));
    m_upperStep = snap(std::max(lower, upper));
    update();
}

QSize RangeSlider::sizeHint() const {
    return {240, kRangeSliderHeight};
}

QSize RangeSlider::minimumSizeHint() const {
    return {4 * kThumbRadius, kRangeSliderHeight};
}

// The margin of 9 + 3 = 12 leaves room for a thumb and its halo at either end. At a width of 240
// the span is 216, so step 5 of 10 lies at 12 + 108 = 120.
double RangeSlider::xOf(int step) const {
    const double left = kThumbRadius + kFocusRing;
    const double span = std::max(1.0, width() - 2.0 * left);
    return left + span * step / m_steps;
}

int RangeSlider::stepAt(double x) const {
    const double left = kThumbRadius + kFocusRing;
    // The floor of 1 keeps the division below valid when the widget is no wider than its margins.
    const double span = std::max(1.0, width() - 2.0 * left);
    return std::clamp(int(std::lround((x - left) / span * m_steps)), 0, m_steps);
}

// Clamps the step against the other thumb and the end of the scale, so callers may pass one that
// is out of range. A step that changes nothing returns early, so a drag emits once per step
// crossed and not once per mouse move.
void RangeSlider::moveThumb(Thumb thumb, int step) {
    if (thumb == Thumb::lower) {
        step = std::clamp(step, 0, m_upperStep);
        if (step == m_lowerStep) {
            return;
        }
        m_lowerStep = step;
    } else {
        step = std::clamp(step, m_lowerStep, m_steps);
        if (step == m_upperStep) {
            return;
        }
        m_upperStep = step;
    }
    update();
    Q_EMIT changed(lower(), upper());
}

void RangeSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const double x = event->position().x();
    const double toLower = std::abs(x - xOf(m_lowerStep));
    const double toUpper = std::abs(x - xOf(m_upperStep));
    if (m_lowerStep == m_upperStep) {
        // With both thumbs on one spot, distance cannot choose. The side of the press does, so the
        // pair can be pulled apart either way, even at an end of the scale.
        m_dragged = x >= xOf(m_upperStep) ? Thumb::upper : Thumb::lower;
    } else {
        m_dragged = toLower < toUpper ? Thumb::lower : Thumb::upper;
    }
    m_focused = *m_dragged;
    moveThumb(*m_dragged, stepAt(x));
    // Needed even when moveThumb found no new step, because the halo and the value label may have
    // to appear.
    update();
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragged) {
        moveThumb(*m_dragged, stepAt(event->position().x()));
    }
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* event) {
    Q_UNUSED(event);
    m_dragged.reset();
    update();
}

void RangeSlider::keyPressEvent(QKeyEvent* event) {
    const int current = m_focused == Thumb::lower ? m_lowerStep : m_upperStep;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            moveThumb(m_focused, current - 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            moveThumb(m_focused, current + 1);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
}

bool RangeSlider::focusNextPrevChild(bool next) {
    // Tab walks from the lower thumb to the upper one before it leaves the slider.
    if (next == (m_focused == Thumb::lower)) {
        // Reached going forward from the lower thumb or back from the upper one; in the other two
        // cases the focus leaves the slider.
        m_focused = next ? Thumb::upper : Thumb::lower;
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void RangeSlider::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    const ColorScheme& colors = theme->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double centreY = kLabelBand + kThumbRadius + 4;
    const QColor active = isEnabled() ? colors.primary : colors.onSurfaceVariant;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surfaceContainerHighest);
    painter.drawRoundedRect(
        QRectF(xOf(0), centreY - kTrackHeight / 2.0, xOf(m_steps) - xOf(0), kTrackHeight),
        kTrackHeight / 2.0, kTrackHeight / 2.0);
    painter.setBrush(active);
    painter.drawRect(QRectF(xOf(m_lowerStep), centreY - kTrackHeight / 2.0,
                            xOf(m_upperStep) - xOf(m_lowerStep), kTrackHeight));
    for (const Thumb thumb : {Thumb::lower, Thumb::upper}) {
        const QPointF centre(xOf(thumb == Thumb::lower ? m_lowerStep : m_upperStep), centreY);
        if (hasFocus() && m_focused == thumb) {
            painter.setBrush(QColor(active.red(), active.green(), active.blue(), 60));
            painter.drawEllipse(centre, kThumbRadius + kFocusRing, kThumbRadius + kFocusRing);
        }
        painter.setBrush(active);
        painter.drawEllipse(centre, kThumbRadius, kThumbRadius);
        if (m_dragged == thumb && m_labeler) {
            const QString text = m_labeler(thumb == Thumb::lower ? lower() : upper());
            painter.setFont(theme->text[TextRole::labelMedium].font);
            painter.setPen(colors.onSurface);
            painter.drawText(QRectF(centre.x() - 40, 0, 80, kLabelBand), Qt::AlignCenter, text);
            // The label needed a pen; without this reset the upper thumb, drawn after the lower
            // one, would get an outline.
            painter.setPen(Qt::NoPen);
        }
    }
}

}  // namespace varnek
