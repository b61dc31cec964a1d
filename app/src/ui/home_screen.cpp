#include "ui/home_screen.h"

#include "clock/ntp_clock.h"
#include "config/test_run.h"

namespace varnek {

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {}

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Test programs show this screen without a service to reach.
    if (m_started || test_run::isActive()) {
        return;
    }
    m_started = true;
    // Not awaited: the task finishes on its own, and the clock outlives this screen.
    NtpClock::instance().ensureSynced();
}

}  // namespace varnek
