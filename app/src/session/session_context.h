#pragma once

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

#include "async/alive_guard.h"
#include "config/settings.h"
#include "services/cloud/cloud_policy.h"
#include "session/home_services.h"

namespace varnek {

// Names of the features and sources of the makers' policy that the session's parts switch.
namespace policy_key {
inline const QString kEarthquakes = QStringLiteral("earthquakes");
inline const QString kTsunami = QStringLiteral("tsunami");
inline const QString kStations = QStringLiteral("stations");
inline const QString kPlugins = QStringLiteral("plugins");
inline const QString kLocalStation = QStringLiteral("localStation");
inline const QString kJmaXml = QStringLiteral("jmaXml");
inline const QString kTraining = QStringLiteral("training");
}  // namespace policy_key

class AudioService;
class Clock;
class DmdataController;
class ProviderScope;

// What every part of the running session shares: the provider scope, the services from outside
// it, the makers' policy as it gates the user's settings, the sound player and whether the
// session still runs. HomeScreenState owns it; its parts hold a reference.
//
// Every decision is taken on effectiveSettings(): the user's settings with whatever the policy
// pauses switched off. Saves always write the user's own settings.
class SessionContext {
public:
    SessionContext(ProviderScope& scope, HomeServices services);

    ProviderScope& scope() const { return m_scope; }
    HomeServices& services() { return m_services; }
    const HomeServices& services() const { return m_services; }
    Clock& clock() const { return m_clock; }
    // The provider's DMDATA client, read on first use.
    DmdataController& dmdata();

    bool mounted() const { return !m_disposed; }
    // Ends with the session: what a task that may outlive it guards with.
    const Lifetime& lifetime() const { return m_lifetime; }
    void markDisposed() { m_disposed = true; }
    // The saved settings are loaded and DMDATA initialised: the start-up is past its waits.
    bool ready() const { return m_ready; }
    void markReady() { m_ready = true; }

    CloudPolicy policy() const;
    // The policy allows the feature "stations" and the source.
    static bool stations(const CloudPolicy& policy, const QString& sourceId);
    // The user's settings with every setting of a paused feature or source switched off.
    Settings effectiveSettings(const Settings& settings) const;
    // effectiveSettings of the current settings.
    Settings runtimeSettings() const;

    // How the session saves the user's settings: the screen hands in a save that shows its
    // failure notice (with Retry) as the setup wizard's does; without one the settings are saved
    // once. Answers whether the file was written.
    using SettingsSave = std::function<QCoro::Task<bool>(SettingsService store, Settings settings)>;
    void setSettingsSave(SettingsSave save) { m_settingsSave = std::move(save); }
    // Saves settings, showing a failure through the screen's save (the store logs it). The
    // settings stay in force for the run either way.
    QCoro::Task<bool> saveSettings(Settings settings);

    // The provider's sound player, read on first use.
    AudioService& audio();
    // Null while nobody has asked for the player.
    AudioService* audioInUse() const { return m_audio; }

private:
    ProviderScope& m_scope;
    HomeServices m_services;
    Clock& m_clock;
    SettingsSave m_settingsSave;
    DmdataController* m_dmdata = nullptr;  // the provider's
    AudioService* m_audio = nullptr;       // the provider's; the session disposes it
    bool m_disposed = false;
    bool m_ready = false;
    Lifetime m_lifetime;
};

}  // namespace varnek
