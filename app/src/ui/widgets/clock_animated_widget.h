#pragma once

#include <QWidget>

#include <memory>

namespace varnek {

class Clock;
class ClockTimer;

// A widget that repaints every frame on the clock's time while it is shown and idles while
// hidden; its subclass draws the frame from clock().monotonicMs(). It lets clicks through.
class ClockAnimatedWidget : public QWidget {
    Q_OBJECT
public:
    ~ClockAnimatedWidget() override;

protected:
    explicit ClockAnimatedWidget(Clock& clock, QWidget* parent = nullptr);

    const Clock& clock() const { return m_clock; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_frame;
};

}  // namespace varnek
