#pragma once

#include <QWidget>

#include "ui/home/home_services.h"

namespace varnek {

class HomeScreenState;
struct Settings;
class MapView;
class ProviderScope;

// The main window: the view that the sign-in gate shows while a user is signed in: the map
// full size with the lists of warnings and events beside it. Its controller runs every service
// of the signed-in program; removing the screen stops them.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListsWidth = 360;

    HomeScreen(ProviderScope& scope, HomeServices services, QWidget* parent = nullptr);
    explicit HomeScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~HomeScreen() override;

    MapView& map() const { return *m_map; }
    HomeScreenState& state() const { return *m_state; }

private:
    MapView* m_map;
    HomeScreenState* m_state;
};

namespace home_screen {

// The first-run wizard is shown until setup has been done once.
bool shouldShowInitialSetupWizard(const Settings& settings);

}  // namespace home_screen
}  // namespace varnek
