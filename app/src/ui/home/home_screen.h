#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "models/earthquake_event.h"
#include "session/home_services.h"
#include "ui/moment_tensor/moment_tensor_pages.h"

class QHBoxLayout;
class QVBoxLayout;

namespace varnek {

class DesktopMainArea;
class DesktopSidebar;
class DesktopTopBar;
class HomeScreenState;
class NavRail;
class ProviderScope;
class SettingsPanel;
class SetupWizard;
struct MenuActions;
struct SettingsPanelServices;

// The main window that the sign-in gate shows while a user is signed in: the navigation rail,
// the top bar over the current page and, on the map, the sidebar with the active warning or
// the earthquake list; the settings overlay and the setup wizard over them. The controller
// behind it runs every service of the signed-in program; removing the screen stops them.
//
// Only what an input changes is redone: a new page index swaps the main area, a new event
// list updates the panels that show it, and the station commit every second reaches the map
// and its cards through their own providers, never this layout.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    HomeScreen(ProviderScope& scope, HomeServices services, QWidget* parent = nullptr);
    explicit HomeScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~HomeScreen() override;

    HomeScreenState& state() const { return *m_state; }

    // The page laid out: the stored one, or the menu while the policy pauses it.
    int shownPage() const { return m_shownPage; }
    NavRail& rail() const { return *m_rail; }
    DesktopTopBar& topBar() const { return *m_topBar; }
    DesktopMainArea& mainArea() const { return *m_main; }
    DesktopSidebar& sidebar() const { return *m_sidebar; }
    SettingsPanel* settingsPanel() const { return m_settingsPanel; }
    SetupWizard* wizard() const { return m_wizard; }

    // Switches page: 3 opens the settings overlay, 4 the notification centre; a page the
    // policy pauses is ignored. Earthquake with active warnings centres the map on the first.
    void selectPanel(int page);

    // Pages opened over the home screen; each does nothing while its gate is closed.
    void openNotificationCenter();
    void openDmdataPage();
    // Completes when the opened page is closed, at once when the gate is closed.
    QCoro::Task<void> openLocalStationPage();
    void openCencIntensityPage();
    void openMomentTensorPage();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the moment-tensor views are built on; none once the state has no service.
    std::optional<MomentTensorViewInputs> momentTensorInputs();
    struct TopBarKey {
        int page = 0;
        QString language;
        bool connected = false;
        QString chip;  // event key and look; empty without a chip
        qsizetype notifications = 0;
        bool notificationsAllowed = false;
        bool sidebarShown = false;
        friend bool operator==(const TopBarKey&, const TopBarKey&) = default;
    };

    void listenToInputs();
    void relayout();
    void rebuildTopBar(const TopBarKey& key, const QList<EarthquakeEvent>& active);
    void syncSettingsOverlay();
    // The services the policy lets the settings panel offer.
    SettingsPanelServices settingsServices();
    void syncWizard();
    void orderTabs();
    void centreOn(const EarthquakeEvent& event);
    // The pushed page, or null outside a page stack.
    QWidget* pushGated(const QString& feature, const std::optional<QString>& source,
                       std::function<std::unique_ptr<QWidget>()> page);
    void showMapTools();
    MenuActions menuActions();
    QWidget* makeMapPage(QWidget* parent);

    ProviderScope& m_scope;
    HomeScreenState* m_state;
    NavRail* m_rail;
    QVBoxLayout* m_column;
    DesktopTopBar* m_topBar = nullptr;
    DesktopMainArea* m_main;
    DesktopSidebar* m_sidebar;
    SettingsPanel* m_settingsPanel = nullptr;
    SetupWizard* m_wizard = nullptr;
    TopBarKey m_topBarKey;
    int m_shownPage = 0;
    const void* m_drillAlerts = nullptr;  // identity of the drill's tsunami list last seen
};
}  // namespace varnek
