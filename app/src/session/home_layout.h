#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "config/settings.h"
#include "models/lat_lng.h"

namespace varnek {

class SessionContext;

// The screen's overlays and the map's state: which overlay shows (setup wizard, settings, the
// hidden sidebar), home-location picking on the map, and the map's own settings.
class HomeLayout : public QObject {
    Q_OBJECT
public:
    explicit HomeLayout(SessionContext& session, QObject* parent = nullptr);

    bool showWizard() const { return m_showWizard; }
    void setShowWizard(bool show);
    bool settingsOpen() const { return m_settingsOpen; }
    void setSettingsOpen(bool open);
    bool sidebarHidden() const { return m_sidebarHidden; }
    void setSidebarHidden(bool hidden);
    bool picking() const { return m_picking; }
    void setPicking(bool picking);

    // Picking replaces the settings overlay and gives it back when it ends, in one rebuild.
    void startPicking();
    void cancelPicking();
    // Stores the point as the home location with the nearest city's name; a point far from
    // every city keeps the old name.
    void onLocationPicked(LatLng point);
    // The nearest city within reach, or "" (also while the city list is not loaded).
    QString guessPlaceName(LatLng point) const;
    // Applies change to the current settings and saves the result without waiting.
    void setMapOverlay(const std::function<Settings(Settings)>& change);

Q_SIGNALS:
    // A flag changed: the screen rebuilds.
    void changed();

private:
    SessionContext& m_session;
    bool m_settingsOpen = false;
    bool m_sidebarHidden = false;
    bool m_showWizard = false;
    bool m_picking = false;
};

}  // namespace varnek
