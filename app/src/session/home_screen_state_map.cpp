/*
 * Handles choosing the home point on the map and saves the settings that the map changes. Picking
 * and the settings overlay take turns: starting a pick closes the overlay, and cancelling or
 * completing one opens it again, with layoutChanged telling the screen. A picked point and an
 * overlay switch both go into settingsProvider first, and the same settings are then handed to the
 * store without waiting for the write.
 */
#include "session/home_screen_state.h"

#include "map/layers/cities/city_catalog_provider.h"
#include "map/layers/cities/city_layers.h"
#include "state/settings_provider.h"

namespace varnek {

namespace {

// The stored home point: four decimals are about 11 m, finer than a tap on the map.
QString homeCoordinateText(double degrees) {
    // Fixed notation keeps all four decimals and no exponent: 35.68949 is stored as "35.6895" and
    // 140 as "140.0000".
    return QString::number(degrees, 'f', 4);
}

}  // namespace

void HomeScreenState::startPicking() {
    // Already picking with the overlay closed: nothing would change, so the screen is spared a
    // rebuild.
    if (m_picking && !m_settingsOpen) {
        return;
    }
    // The city names load on first use; the user's first pick should find them ready.
    m_scope.read(cityCatalogProvider);
    m_picking = true;
    m_settingsOpen = false;
    Q_EMIT layoutChanged();
}

void HomeScreenState::cancelPicking() {
    if (!m_picking && m_settingsOpen) {
        return;
    }
    m_picking = false;
    m_settingsOpen = true;
    Q_EMIT layoutChanged();
}

void HomeScreenState::onLocationPicked(LatLng point) {
    const std::shared_ptr<const Settings> current = m_scope.watch(settingsProvider);
    QString name = guessPlaceName(point);
    // Without a guess, as while the city catalogue has no value yet, the previous name stays
    // although the coordinates move.
    if (name.isEmpty()) {
        name = current->localName;
    }
    Settings next = *current;
    next.localLat = homeCoordinateText(point.latitude);
    next.localLon = homeCoordinateText(point.longitude);
    next.localName = name;
    m_scope.read(settingsProvider).update([&next](const Settings&) { return next; });
    m_services.settingsStore.save(next);
    if (mounted()) {
        cancelPicking();
    }
}

QString HomeScreenState::guessPlaceName(LatLng point) const {
    const std::shared_ptr<const AsyncValue<CityCatalog>> catalog =
        m_scope.watch(cityCatalogProvider);
    if (!catalog->value) {
        return {};
    }
    const std::optional<CityEntry> city = city_layers::nearestCity(*catalog->value, point);
    return city ? city->name : QString();
}

void HomeScreenState::setMapOverlay(const std::function<Settings(Settings)>& change) {
    const std::shared_ptr<const Settings> next =
        m_scope.read(settingsProvider).update([&change](const Settings& current) {
            return change(current);
        });
    m_services.settingsStore.save(*next);
}

}  // namespace varnek
