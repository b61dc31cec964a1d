/*
 * Keeps four screen flags and writes the map's settings changes. A flag that really changes emits
 * changed(), on which the screen rebuilds. Settings changes go to the settings provider first and
 * are then saved by a task nobody waits for. A pick on the map joins both paths: it stores the
 * home point, then ends picking and reopens the settings overlay.
 */
#include "session/home_layout.h"

#include "async/unawaited_task.h"
#include "map/layers/cities/city_catalog_provider.h"
#include "map/layers/cities/city_layers.h"
#include "reactive/provider_scope.h"
#include "session/session_context.h"
#include "state/settings_provider.h"

namespace varnek {

namespace {

// The stored home point: four decimals are about 11 m, finer than a tap on the map.
QString homeCoordinateText(double degrees) {
    // Fixed notation, so no exponent can appear: 35.68954 is stored as "35.6895".
    return QString::number(degrees, 'f', 4);
}

}  // namespace

HomeLayout::HomeLayout(SessionContext& session, QObject* parent)
    : QObject(parent), m_session(session) {}

void HomeLayout::setShowWizard(bool show) {
    if (m_showWizard != show) {
        m_showWizard = show;
        Q_EMIT changed();
    }
}

void HomeLayout::setSettingsOpen(bool open) {
    if (m_settingsOpen != open) {
        m_settingsOpen = open;
        Q_EMIT changed();
    }
}

void HomeLayout::setSidebarHidden(bool hidden) {
    if (m_sidebarHidden != hidden) {
        m_sidebarHidden = hidden;
        Q_EMIT changed();
    }
}

void HomeLayout::setPicking(bool picking) {
    if (m_picking != picking) {
        m_picking = picking;
        Q_EMIT changed();
    }
}

void HomeLayout::startPicking() {
    if (m_picking && !m_settingsOpen) {
        return;
    }
    // The city names load on first use; the user's first pick should find them ready.
    m_session.scope().read(cityCatalogProvider);
    // Both flags are written directly and not through their setters, which would emit changed()
    // twice.
    m_picking = true;
    m_settingsOpen = false;
    Q_EMIT changed();
}

void HomeLayout::cancelPicking() {
    // The test needs both flags in their final state, so a call while neither picking nor settings
    // is on still opens the settings.
    if (!m_picking && m_settingsOpen) {
        return;
    }
    m_picking = false;
    m_settingsOpen = true;
    Q_EMIT changed();
}

void HomeLayout::onLocationPicked(LatLng point) {
    ProviderScope& scope = m_session.scope();
    const std::shared_ptr<const Settings> current = scope.watch(settingsProvider);
    QString name = guessPlaceName(point);
    if (name.isEmpty()) {
        name = current->localName;
    }
    // Starts from a copy of the current settings, so that all fields except the three home ones
    // keep their values in the update and the save.
    Settings next = *current;
    next.localLat = homeCoordinateText(point.latitude);
    next.localLon = homeCoordinateText(point.longitude);
    next.localName = name;
    scope.read(settingsProvider).update([&next](const Settings&) { return next; });
    startUnawaited(QStringLiteral("settings save"), m_session.saveSettings(next));
    if (m_session.mounted()) {
        cancelPicking();
    }
}

QString HomeLayout::guessPlaceName(LatLng point) const {
    const std::shared_ptr<const AsyncValue<CityCatalog>> catalog =
        m_session.scope().watch(cityCatalogProvider);
    if (!catalog->value) {
        return {};
    }
    // No value means no city was near enough, and the empty name makes onLocationPicked() keep the
    // old one.
    const std::optional<CityEntry> city = city_layers::nearestCity(*catalog->value, point);
    return city ? city->name : QString();
}

void HomeLayout::setMapOverlay(const std::function<Settings(Settings)>& change) {
    // The save takes what update() returned, so the stored settings match the provider's.
    const std::shared_ptr<const Settings> next =
        m_session.scope().read(settingsProvider).update([&change](const Settings& current) {
            return change(current);
        });
    startUnawaited(QStringLiteral("settings save"), m_session.saveSettings(*next));
}

}  // namespace varnek
