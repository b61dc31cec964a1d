/*
 * Works out which of the user's settings count under the current cloud policy, and brings the
 * running services into line when that policy changes. The masking is done on a copy, so a pause
 * never reaches settingsProvider and the user's choices return by themselves once it ends. On a
 * policy change the masked copy is made once and handed to speech, sound, the recorder, the layer
 * timers and DMDATA. Aggregation and plugins are touched only when something they depend on has
 * changed.
 */
#include "session/home_screen_state.h"

#include "services/aggregation/aggregation_service.h"
#include "services/local_station/local_station_server.h"
#include "services/obs/obs_recorder.h"
#include "services/sound/audio_service.h"
#include "services/tts/tts_service.h"
#include "state/plugin_runtime_provider.h"
#include "state/settings_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/training_provider.h"

namespace varnek {

namespace {

const QString kStations = QStringLiteral("stations");
const QString kTsunami = QStringLiteral("tsunami");
const QString kEarthquakes = QStringLiteral("earthquakes");
const QString kLocalStation = QStringLiteral("localStation");

}  // namespace

CloudPolicy HomeScreenState::policy() const {
    return m_scope.watch(cloudProvider)->policy;
}

bool HomeScreenState::stations(const CloudPolicy& policy, const QString& sourceId) {
    return policy.allows(kStations) && policy.source(sourceId);
}

// Each masked field is the user's switch AND the policy, so the policy can switch a setting off
// but never on. With stations paused, showKnet true becomes false; a showKnet of false stays false
// whatever the policy says. Fields not named here pass through unchanged.
Settings HomeScreenState::effectiveSettings(const Settings& settings) const {
    const CloudPolicy p = policy();
    const auto tsunami = [&p](const char* source) {
        return p.allows(kTsunami) && p.source(QString::fromLatin1(source));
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
    // The take-over switches follow the feature they feed, not dmdataEnabled: with DMDATA off they
    // can still be true here, so readers have to check both.
    e.dmdataTakeoverEew = settings.dmdataTakeoverEew && p.allows(kEarthquakes);
    e.dmdataTakeoverEarthquake = settings.dmdataTakeoverEarthquake && p.allows(kEarthquakes);
    e.dmdataTakeoverTsunami = settings.dmdataTakeoverTsunami && p.allows(kTsunami);
    e.obsEnabled = settings.obsEnabled && feature("obs");
    e.hypoEnabled = settings.hypoEnabled && feature("hypocenter") && p.allows(kStations);
    // Three policy switches must all agree: the feature "stations", the source "localStation" and
    // the feature "localStation".
    e.showLocalStationCard =
        settings.showLocalStationCard && station("localStation") && p.allows(kLocalStation);
    e.showWaveCountdown = settings.showWaveCountdown && feature("countdown");
    e.crashReporting = settings.crashReporting && feature("crashReporting");
    return e;
}

Settings HomeScreenState::runtimeSettings() const {
    return effectiveSettings(*m_scope.watch(settingsProvider));
}

void HomeScreenState::applyTts(const Settings& settings) {
    // The policy is asked again here, so speech stays off during a pause even if the caller passes
    // settings that were not masked.
    m_tts->setSettings({
        .enabled = settings.ttsEnabled && policy().allows(QStringLiteral("speech")),
        .language = tts_language::fromCode(settings.ttsLanguage),
        .voiceName = settings.ttsVoice,
        .rate = settings.ttsRate,
        .pitch = settings.ttsPitch,
        .volume = settings.ttsVolume,
        .verbose = settings.ttsVerbose,
    });
}

// An empty previous means no policy was applied before, so every comparison below counts as
// changed. The masked settings and startAggregation read the policy from cloudProvider, not from
// next, so the provider must already hold next when this is called.
void HomeScreenState::applyCloudPolicy(const std::optional<CloudPolicy>& previous,
                                       const CloudPolicy& next) {
    const Settings settings = runtimeSettings();
    applyTts(settings);
    setSoundEnabled(settings.soundEnabled);
    m_services.setMonitoringOptIn(settings.crashReporting);
    m_obs->configure(ObsConfig::fromSettings(settings));

    if (!next.allows(QStringLiteral("training"))) {
        m_scope.read(trainingProvider).stop();
    }
    const QString plugins = QStringLiteral("plugins");
    if (!previous || previous->allows(plugins) != next.allows(plugins)) {
        pluginRuntime().setCloudEnabled(next.allows(plugins));
    }
    if (stations(next, kLocalStation) && next.allows(kLocalStation)) {
        m_services.localStations->start();
    } else {
        m_services.localStations->stop();
    }

    const bool sourcesChanged = !previous || previous->disabledSources != next.disabledSources;
    // The disabled sources are handed over when an aggregation is built, so a new list needs a new
    // aggregation. The old one is disposed first, and its events are cleared from m_active and the
    // provider so that none from a source now disabled stay on screen. startAggregation also runs
    // while earthquakes are paused, because it gives the drills their new target before it checks
    // the policy.
    if (!previous || previous->allows(kEarthquakes) != next.allows(kEarthquakes) ||
        sourcesChanged) {
        if (m_agg) {
            m_agg->dispose();
        }
        m_active.clear();
        m_scope.read(earthquakeProvider).update({}, {});
        m_agg = newAggregation(next);
        startAggregation();
    }
    // The list may hold alerts from a source that has just been disabled, so any change of sources
    // empties it whole, until it is next set.
    if (!next.allows(kTsunami) || sourcesChanged) {
        m_scope.read(earthquakeProvider).setTsunami({});
    }
    if (!(next.source(QStringLiteral("jmaXml")) && next.allows(kEarthquakes))) {
        m_scope.read(jmaXmlReportsProvider).setAll({});
    }
    restartLayerTimers(settings);
    commitStations();
    // Started last and not waited for, with the masked settings, so a policy that pauses DMDATA
    // reaches it as dmdataEnabled false.
    applyDmdataSettings(settings);
}

}  // namespace varnek
