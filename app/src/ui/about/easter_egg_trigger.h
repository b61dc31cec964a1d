#pragma once

#include <QPointer>

#include <functional>
#include <memory>

#include "ui/widgets/pressable.h"

namespace varnek {

class Clock;
class ClockTimer;
class EasterEggDialog;

// Shows its child unchanged and counts taps anywhere on it (a click, or Enter or Space while
// it has the focus). Seven taps, each less than two seconds after the one before, open the
// hidden dialog; a longer pause starts the count again.
class EasterEggTrigger final : public Pressable {
    Q_OBJECT
public:
    static constexpr int kTaps = 7;
    static constexpr qint64 kPauseMs = 2000;

    // animationsDisabled: handed to the dialog; the desktop's wish by default.
    EasterEggTrigger(Clock& clock, QWidget* child, QWidget* parent = nullptr,
                     std::function<bool()> animationsDisabled = {});
    ~EasterEggTrigger() override;

    int tapCount() const { return m_taps; }
    // The dialog while it is open.
    EasterEggDialog* dialog() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tap();
    void openDialog();

    Clock& m_clock;
    std::function<bool()> m_animationsDisabled;
    std::unique_ptr<ClockTimer> m_reset;
    int m_taps = 0;
    QPointer<EasterEggDialog> m_dialog;
};

}  // namespace varnek
