/*
 * Puts the map and the event lists side by side and creates the controller that takes over the
 * services. The map takes the width left over by the fixed list column.
 */
#include "ui/home_screen.h"

#include <QHBoxLayout>

#include "config/settings.h"
#include "map/map_view.h"
#include "ui/home/home_screen_state.h"
#include "ui/home_event_lists.h"

namespace varnek {

HomeScreen::HomeScreen(ProviderScope& scope, HomeServices services, QWidget* parent)
    : QWidget(parent),
      m_map(new MapView(scope, {}, this)),
      m_state(new HomeScreenState(scope, std::move(services), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_map, 1);
    auto* lists = new HomeEventLists(scope, this);
    lists->setFixedWidth(kListsWidth);
    layout->addWidget(lists);
}

HomeScreen::HomeScreen(ProviderScope& scope, QWidget* parent)
    : HomeScreen(scope, HomeServices::production(), parent) {}

// The controller stops its services before the views that show them go.
HomeScreen::~HomeScreen() {
    // Qt deletes the child widgets only after this body has run, so the map and the lists still
    // exist while the controller disposes.
    m_state->dispose();
}

namespace home_screen {

bool shouldShowInitialSetupWizard(const Settings& settings) {
    return !settings.setupDone;
}

}  // namespace home_screen
}  // namespace varnek
