#include "ui/home_screen.h"

#include "clock/ntp_clock.h"
#include "config/test_run.h"
#include "map/map_view.h"

#include <QVBoxLayout>

namespace varnek {

HomeScreen::HomeScreen(ProviderScope& scope, QWidget* parent)
    : QWidget(parent), m_map(new MapView(scope, {}, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_map);
}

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
