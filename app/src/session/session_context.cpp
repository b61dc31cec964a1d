/*
 * Joins the user's settings with the makers' policy and gives the session's parts their shared
 * services. Decisions go through runtimeSettings(), which works out effectiveSettings() afresh
 * from the current settings and policy on each call, so a change of either shows at the next call.
 * Saving takes a separate path and writes the settings it is given, without the policy applied.
 */
#include "session/session_context.h"

#include "reactive/provider_scope.h"
#include "state/audio_service_provider.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"

namespace varnek {

SessionContext::SessionContext(ProviderScope& scope, HomeServices services)
    : m_scope(scope), m_services(std::move(services)), m_clock(scope.read(clockProvider).get()) {}

// The settings come by value, so the coroutine holds its own copy while the save is awaited.
QCoro::Task<bool> SessionContext::saveSettings(Settings settings) {
    if (m_settingsSave) {
        co_return co_await m_settingsSave(m_services.settingsStore, std::move(settings));
    }
    // The store logs a failure.
    const SettingsService::SaveFailure failure = co_await m_services.settingsStore.save(settings);
    // The failure tests true when something went wrong, hence the negation: true means written.
    co_return !failure;
}

CloudPolicy SessionContext::policy() const {
    return m_scope.watch(cloudProvider)->policy;
}

bool SessionContext::stations(const CloudPolicy& policy, const QString& sourceId) {
    return policy.allows(policy_key::kStations) && policy.source(sourceId);
}

// Each switch is the user's value ANDed with the policy, so the policy can turn a setting off but
// never on: showKnet stays true only if the user has it on, stations are allowed and the source
// "knet" is too. Fields not named here pass through unchanged. The policy is fetched once, so all
// switches follow the same one.
Settings SessionContext::effectiveSettings(const Settings& settings) const {
    const CloudPolicy p = policy();
    const auto tsunami = [&p](const char* source) {
        return p.allows(policy_key::kTsunami) && p.source(QString::fromLatin1(source));
    };
    const auto station = [&p](const char* source) {
        return stations(p, QString::fromLatin1(source));
    };
    const auto feature = [&p](const char* key) { return p.allows(QString::fromLatin1(key)); };

    Settings e = settings;
    e.showKnet = settings.showKnet && station("knet");
    e.showSnet = settings.showSnet && station("snet");
    e.showSeisjs = settings.showSeisjs && station("seisjs");
    e.showPalert = settings.showPalert && station("palert");
    e.showKma = settings.showKma && station("kmaStations");
    e.showNmefcTsunami = settings.showNmefcTsunami && tsunami("nmefcTsunami");
    e.showJmaTsunami = settings.showJmaTsunami && tsunami("jmaTsunami");
    e.showNoaaTsunami = settings.showNoaaTsunami && tsunami("noaaTsunami");
    e.soundEnabled = settings.soundEnabled && feature("audio");
    e.ttsEnabled = settings.ttsEnabled && feature("speech");
    e.notificationsEnabled = settings.notificationsEnabled && feature("notifications");
    e.backgroundRefreshEnabled = settings.backgroundRefreshEnabled && feature("backgroundRefresh");
    e.eewFullScreenEnabled = settings.eewFullScreenEnabled && feature("fullScreen");
    e.tsunamiFullScreenEnabled = settings.tsunamiFullScreenEnabled && feature("fullScreen");
    e.dmdataEnabled =
        settings.dmdataEnabled && feature("dmdata") && p.source(QStringLiteral("dmdata"));
    // The take-over switches follow the kind of data and not dmdataEnabled, so they can be true
    // while DMDATA itself is off.
    e.dmdataTakeoverEew = settings.dmdataTakeoverEew && p.allows(policy_key::kEarthquakes);
    e.dmdataTakeoverEarthquake =
        settings.dmdataTakeoverEarthquake && p.allows(policy_key::kEarthquakes);
    e.dmdataTakeoverTsunami = settings.dmdataTakeoverTsunami && p.allows(policy_key::kTsunami);
    e.obsEnabled = settings.obsEnabled && feature("obs");
    e.hypoEnabled =
        settings.hypoEnabled && feature("hypocenter") && p.allows(policy_key::kStations);
    // Three gates besides the user's: stations in general, the source "localStation" and the
    // feature of the same name.
    e.showLocalStationCard = settings.showLocalStationCard && station("localStation") &&
                             p.allows(policy_key::kLocalStation);
    e.localStationEnabled = settings.localStationEnabled && station("localStation") &&
                            p.allows(policy_key::kLocalStation);
    e.showWaveCountdown = settings.showWaveCountdown && feature("countdown");
    e.crashReporting = settings.crashReporting && feature("crashReporting");
    return e;
}

Settings SessionContext::runtimeSettings() const {
    return effectiveSettings(*m_scope.watch(settingsProvider));
}

DmdataController& SessionContext::dmdata() {
    if (m_dmdata == nullptr) {
        m_dmdata = &m_scope.read(dmdataControllerProvider);
    }
    return *m_dmdata;
}

// The first call also makes audioInUse() non-null for good. Code that only wants a player already
// in use should ask that instead.
AudioService& SessionContext::audio() {
    if (m_audio == nullptr) {
        m_audio = &m_scope.read(audioServiceProvider).get();
    }
    return *m_audio;
}

}  // namespace varnek
