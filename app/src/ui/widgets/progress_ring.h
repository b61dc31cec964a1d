#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

namespace varnek {

class Clock;
class ClockTimer;

// An indeterminate circular progress indicator: an arc turning once a second on the clock's
// time, drawn with the given stroke in a square of the given size. It runs only while shown.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(Clock& clock, int size, double strokeWidth, QWidget* parent = nullptr);
    ~ProgressRing() override;

    // The theme's primary colour unless set.
    void setColor(const QColor& color);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_frame;
    double m_strokeWidth;
    QColor m_color;
};

}  // namespace varnek
