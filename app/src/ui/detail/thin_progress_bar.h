#pragma once

#include "ui/widgets/clock_animated_widget.h"

namespace varnek {

// An indeterminate progress bar 3 logical pixels high across the top of a busy page: a segment
// in the theme's primary colour sweeping over a faint track on the clock's time. It runs only
// while shown and lets clicks through.
class ThinProgressBar : public ClockAnimatedWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 3;

    explicit ThinProgressBar(Clock& clock, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnek
