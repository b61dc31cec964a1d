#include "session/home_screen_state.h"

#include <QPointer>

#include "io/alive_guard.h"
#include "services/desktop/window_service.h"
#include "state/settings_provider.h"

namespace varnek {

QCoro::Task<SettingsService::SaveFailure> HomeScreenState::saveSettings() {
    // The user's own settings throughout: the opt-in and the layer timers follow what the user
    // chose, not what the policy currently lets run. They apply whatever the write gives.
    const Settings settings = *m_scope.watch(settingsProvider);
    QCoro::Task<SettingsService::SaveFailure> writing = m_services.settingsStore.save(settings);
    applyDmdataSettings(settings);
    m_services.setMonitoringOptIn(settings.crashReporting);
    m_services.window->setMinimizeToTray(settings.minimizeToTray);
    restartLayerTimers(settings);
    applyRemoteStations();
    pollTsunami();
    const AliveGuard alive(this);
    const SettingsService::SaveFailure failure = co_await std::move(writing);
    // A file that was not written must not pass for saved: the overlay stays and says so.
    if (!failure && alive && mounted()) {
        setSettingsOpen(false);
    }
    co_return failure;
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
