// Settings and policy of the home screen's controller: every part follows the effective settings
// (the user's, with what the makers' policy pauses switched off); saves write the user's own.
#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "services/desktop/window_service.h"
#include "services/local_station/local_station_server.h"
#include "services/sound/audio_service.h"
#include "session/alert_speech.h"
#include "session/bulletin_polls.h"
#include "session/home_layout.h"
#include "session/home_screen_state.h"
#include "session/quake_feeds.h"
#include "session/station_merge.h"
#include "state/plugin_providers.h"
#include "state/settings_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"

namespace varnek {

// Hands the same settings to both parts and does no masking of its own; the caller decides whether
// they are the effective ones or, as in saveSettings(), the user's own.
void HomeScreenState::restartLayerTimers(const Settings& settings) {
    m_stations->followSettings(settings);
    m_polls->followSettings(settings);
}

// Takes the settings by value because they are needed across the wait for the save. The provider
// is updated first and the running parts follow, all before the coroutine waits for the file.
QCoro::Task<void> HomeScreenState::finishWizard(Settings settings) {
    HomeServices& services = m_session.services();
    m_session.scope().read(settingsProvider).update([&settings](const Settings&) {
        return settings;
    });
    // Needs both the policy and the user's choice: with the choice on and the policy off, the
    // opt-in is false.
    services.setMonitoringOptIn(m_session.policy().allows(QStringLiteral("crashReporting")) &&
                                settings.crashReporting);
    startUnawaited(QStringLiteral("window: minimize to tray"),
                   services.window->setMinimizeToTray(settings.minimizeToTray));
    const Settings effective = effectiveSettings(settings);
    m_session.audio().setEnabled(effective.soundEnabled);
    m_speech->applySettings(effective);
    // The settings apply for this run whatever the save gives; only closing waits for it.
    restartLayerTimers(effective);
    m_stations->applyRemoteStations();
    // Created before the wait and tested after it, since the controller may be destroyed while the
    // file is written.
    const AliveGuard alive(this);
    co_await m_session.saveSettings(settings);
    // Closing the wizard waits for the save to end but does not look at its result.
    if (alive && mounted()) {
        setShowWizard(false);
    }
}

// Applies what the provider already holds, without waiting for anything. The user's own settings
// go to the file, while sound, speech, opt-in and timers get the effective ones, so a pause by the
// policy is not written into the user's choices.
void HomeScreenState::applySavedSettings() {
    HomeServices& services = m_session.services();
    const Settings settings = *m_session.scope().watch(settingsProvider);
    startUnawaited(QStringLiteral("settings save"), m_session.saveSettings(settings));
    const Settings effective = effectiveSettings(settings);
    services.setMonitoringOptIn(effective.crashReporting);
    m_session.audio().setEnabled(effective.soundEnabled);
    m_speech->applySettings(effective);
    // Given the user's settings, because the coroutine works out the effective ones itself.
    startUnawaited(QStringLiteral("DMDATA settings"), applyDmdataSettings(settings));
    startUnawaited(QStringLiteral("window: minimize to tray"),
                   services.window->setMinimizeToTray(settings.minimizeToTray));
    restartLayerTimers(effective);
    m_stations->applyRemoteStations();
    // Polled at once so that a changed tsunami switch does not wait for the next timer tick;
    // applyDmdataSettings() asks for another poll once its switch is through.
    m_polls->pollTsunami();
}

QCoro::Task<void> HomeScreenState::applyDmdataSettings(Settings settings) {
    const AliveGuard alive(this);
    // Worked out before the wait, so the four flags passed on belong to one state of settings and
    // policy.
    const Settings effective = effectiveSettings(settings);
    co_await m_session.dmdata().applySettings(
        effective.dmdataEnabled, effective.dmdataTakeoverEarthquake, effective.dmdataTakeoverEew,
        effective.dmdataTakeoverTsunami);
    if (!alive) {
        co_return;
    }
    // The arbiter is synchronised before the polls start. This is done even when the screen is no
    // longer mounted; only the polls depend on that.
    m_feeds->syncDmdataArbiter();
    if (mounted()) {
        m_polls->pollTsunami();
        m_polls->pollJmaXml();
    }
}

QCoro::Task<SettingsService::SaveFailure> HomeScreenState::saveSettings() {
    // The user's own settings throughout: the opt-in and the layer timers follow what the user
    // chose, not what the policy currently lets run. They apply whatever the write gives.
    HomeServices& services = m_session.services();
    const Settings settings = *m_session.scope().watch(settingsProvider);
    // A QCoro task starts when it is called, so the write is under way while the parts below are
    // switched. It is awaited only at the end, to learn its result.
    QCoro::Task<SettingsService::SaveFailure> writing = services.settingsStore.save(settings);
    startUnawaited(QStringLiteral("DMDATA settings"), applyDmdataSettings(settings));
    services.setMonitoringOptIn(settings.crashReporting);
    startUnawaited(QStringLiteral("window: minimize to tray"),
                   services.window->setMinimizeToTray(settings.minimizeToTray));
    restartLayerTimers(settings);
    m_stations->applyRemoteStations();
    m_polls->pollTsunami();
    const AliveGuard alive(this);
    // The task can only be moved, not copied, hence the move into the await.
    const SettingsService::SaveFailure failure = co_await std::move(writing);
    // A file that was not written must not pass for saved: the overlay stays and says so.
    if (!failure && alive && mounted()) {
        setSettingsOpen(false);
    }
    // The result is returned even if the controller is gone by now: it lives in the coroutine's
    // frame and needs no member.
    co_return failure;
}

void HomeScreenState::startWizard() {
    setSettingsOpen(false);
    setShowWizard(true);
}

void HomeScreenState::refreshTts() {
    if (mounted()) {
        m_speech->applySettings(runtimeSettings());
    }
}

void HomeScreenState::setLocalStationEnabled(bool enabled) {
    // The change is passed as a function that takes a copy of the settings, alters one field and
    // returns it, so the other fields are kept.
    setMapOverlay([enabled](Settings settings) {
        settings.localStationEnabled = enabled;
        return settings;
    });
}

// Expects the effective settings, so a policy pause stops the server although the user's switch is
// on. It does not track changes: start() or stop() is called on every pass.
void HomeScreenState::syncLocalStationServer(const Settings& effective) {
    LocalStationServer& server = *m_session.services().localStations;
    if (effective.localStationEnabled) {
        startUnawaited(QStringLiteral("LAN station server start"), server.start());
    } else {
        server.stop();
    }
}

// An empty previous policy means that none was applied before, and every comparison below then
// counts as a change. Cheap settings are applied each time, while the plugin switch and the feed
// restart are kept for real changes, so that an unchanged policy does not interrupt running feeds.
void HomeScreenState::applyCloudPolicy(const std::optional<CloudPolicy>& previous,
                                       const CloudPolicy& next) {
    HomeServices& services = m_session.services();
    ProviderScope& scope = m_session.scope();
    const Settings settings = runtimeSettings();
    m_speech->applySettings(settings);
    m_session.audio().setEnabled(settings.soundEnabled);
    services.setMonitoringOptIn(settings.crashReporting);
    m_speech->configureObs(settings);

    if (!next.allows(policy_key::kTraining)) {
        scope.read(trainingProvider).stop();
    }
    if (!previous || previous->allows(policy_key::kPlugins) != next.allows(policy_key::kPlugins)) {
        startUnawaited(QStringLiteral("plugins switch"),
                       pluginRuntime().setCloudEnabled(next.allows(policy_key::kPlugins)));
    }
    syncLocalStationServer(settings);

    // Shared by the feed restart and the tsunami clearing, since a disabled source can affect
    // either.
    const bool sourcesChanged = !previous || previous->disabledSources != next.disabledSources;
    if (!previous ||
        previous->allows(policy_key::kEarthquakes) != next.allows(policy_key::kEarthquakes) ||
        sourcesChanged) {
        m_feeds->restart(next);
    }
    // The whole list is emptied on a change of sources, as it can mix bulletins from a source now
    // disabled with others.
    if (!next.allows(policy_key::kTsunami) || sourcesChanged) {
        scope.read(earthquakeProvider).setTsunami({});
    }
    // The reports need both the source and the earthquakes feature; with the source on and the
    // feature off they are still emptied.
    if (!(next.source(policy_key::kJmaXml) && next.allows(policy_key::kEarthquakes))) {
        scope.read(jmaXmlReportsProvider).setAll({});
    }
    restartLayerTimers(settings);
    m_stations->commit();
    // Comes last because it ends by polling tsunami bulletins and JMA reports, which must follow
    // the clearing above and not precede it.
    startUnawaited(QStringLiteral("DMDATA settings"), applyDmdataSettings(settings));
}

}  // namespace varnek
