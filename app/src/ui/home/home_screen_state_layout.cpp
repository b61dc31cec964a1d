#include "ui/home/home_screen_state.h"

#include "services/window_service.h"
#include "state/settings_provider.h"

namespace varnek {

void HomeScreenState::saveSettings() {
    // The user's own settings throughout: the opt-in and the layer timers follow what the user
    // chose, not what the policy currently lets run.
    const Settings settings = *m_scope.watch(settingsProvider);
    m_services.settingsStore.save(settings);
    applyDmdataSettings(settings);
    m_services.setMonitoringOptIn(settings.crashReporting);
    m_services.window->setMinimizeToTray(settings.minimizeToTray);
    restartLayerTimers(settings);
    applyRemoteStations();
    pollTsunami();
    setSettingsOpen(false);
}

void HomeScreenState::startWizard() {
    setSettingsOpen(false);
    setShowWizard(true);
}

void HomeScreenState::refreshTts() {
    if (mounted()) {
        applyTts(runtimeSettings());
    }
}

}  // namespace varnek
