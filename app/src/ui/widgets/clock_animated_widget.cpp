/*
 * Drives a subclass's repaints from a timer made by the clock, started on show and stopped on
 * hide, so that a hidden widget costs no frames.
 */
#include "ui/widgets/clock_animated_widget.h"

#include "clock/clock.h"

namespace varnek {

namespace {

constexpr int kFrameMs = 16;

}  // namespace

ClockAnimatedWidget::ClockAnimatedWidget(Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_frame(clock.createTimer()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_frame.get(), &ClockTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Defined here, where ClockTimer is complete for the unique_ptr.
ClockAnimatedWidget::~ClockAnimatedWidget() = default;

void ClockAnimatedWidget::showEvent(QShowEvent*) {
    m_frame->start(kFrameMs);
}

void ClockAnimatedWidget::hideEvent(QHideEvent*) {
    m_frame->stop();
}

}  // namespace varnek
