#pragma once

#include <QColor>

#include "ui/widgets/clock_animated_widget.h"

namespace varnek {

// An indeterminate circular progress indicator: an arc turning once a second on the clock's
// time, drawn with the given stroke in a square of the given size. It runs only while shown.
class ProgressRing : public ClockAnimatedWidget {
    Q_OBJECT
public:
    ProgressRing(Clock& clock, int size, double strokeWidth, QWidget* parent = nullptr);

    // The theme's primary colour unless set.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_strokeWidth;
    QColor m_color;
};

}  // namespace varnek
