#include "session/home_screen_state.h"

#include <QPointer>
#include <QtDebug>

#include <exception>

#include "config/app_version.h"
#include "io/alive_guard.h"
#include "services/aggregation/aggregation_service.h"
#include "services/bulletins/bulletin_service.h"
#include "services/bulletins/jma/jma_station_catalog.h"
#include "services/bulletins/nmefc_service.h"
#include "services/desktop/window_service.h"
#include "services/hypo/hypo_service.h"
#include "services/local_station/local_station_server.h"
#include "services/obs/obs_recorder.h"
#include "services/products/moment_tensors/moment_tensor_service.h"
#include "services/sound/audio_service.h"
#include "services/stations/station_feed.h"
#include "services/tts/tts_service.h"
#include "state/audio_service_provider.h"
#include "state/clock_provider.h"
#include "state/plugin_runtime_provider.h"
#include "state/settings_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "state/sources/shake_trigger_provider.h"
#include "state/training_provider.h"

namespace varnek {

namespace {

// The tray's quit: saves the settings the user has now, then asks the host to quit. Holds only
// what outlives every home screen, so a quit after a sign-out still saves and quits.
QCoro::Task<void> saveAndQuit(SettingsService store, QPointer<SettingsNotifier> settings,
                              WindowService* window) {
    if (settings) {
        co_await store.save(*settings->state());
    }
    co_await window->quit();
}

bool anyTsunamiDisplay(const Settings& settings) {
    return settings.showNmefcTsunami || settings.showJmaTsunami || settings.showNoaaTsunami;
}

}  // namespace

HomeScreenState::HomeScreenState(ProviderScope& scope, HomeServices services, QObject* parent)
    : QObject(parent),
      m_scope(scope),
      m_services(std::move(services)),
      m_hypo(m_services.makeHypo(scope.read(clockProvider).get())),
      m_stationCatalog(m_services.makeStationCatalog()),
      m_tts(std::make_unique<TtsService>(scope.read(clockProvider).get(),
                                         m_services.makeSpeechEngine)),
      m_obs(std::make_unique<ObsRecorder>(scope.read(clockProvider).get())) {
    Clock& clock = scope.read(clockProvider).get();
    for (std::unique_ptr<ClockTimer>* timer : {&m_stationTimer, &m_statusTimer, &m_jmaXmlTimer,
                                               &m_tsunamiTimer, &m_obsDebounce, &m_speechTimer}) {
        *timer = clock.createTimer();
    }
    m_obsDebounce->setSingleShot(true);
    m_speechTimer->setSingleShot(true);
    connect(m_stationTimer.get(), &ClockTimer::timeout, this, [this] {
        if (mounted()) {
            commitStations();
        }
    });
    connect(m_statusTimer.get(), &ClockTimer::timeout, this, [this] {
        // The server time asked at start fails when a busy start-up outlasts its deadline; it is
        // asked again while the screen runs, the clock itself spacing the tries and resyncs.
        m_services.syncServerTime();
        publishSourceStatus();
        reportPluginStatus();
        refreshPluginEvents();
    });
    connect(m_jmaXmlTimer.get(), &ClockTimer::timeout, this, [this] { pollJmaXml(); });
    connect(m_tsunamiTimer.get(), &ClockTimer::timeout, this, [this] { pollTsunami(); });
    connect(m_speechTimer.get(), &ClockTimer::timeout, this, &HomeScreenState::onSpeechTimer);
    connect(m_obsDebounce.get(), &ClockTimer::timeout, this, [this] {
        if (mounted() && m_pendingObs) {
            m_obs->configure(*std::exchange(m_pendingObs, std::nullopt));
        }
    });

    m_dmdata = &scope.read(dmdataControllerProvider);
    m_agg = newAggregation(policy());
    listenToProviders();
    m_dmdataFeedListener = std::make_shared<const std::function<void(const DmdataFeed&)>>(
        [this](const DmdataFeed& feed) {
            if (mounted()) {
                onDmdataFeed(feed);
            }
        });
    m_dmdata->attachFeed(m_dmdataFeedListener);
    bootstrap();
}

HomeScreenState::~HomeScreenState() {
    dispose();
}

void HomeScreenState::listenToProviders() {
    m_cloud = m_scope.watch(cloudProvider);
    m_scope.listen(cloudProvider, this,
                   [this](const std::shared_ptr<const CloudState>& next) { onCloudState(next); });
    m_scope.listen(cloudPreferencesImportProvider, this, [this](const auto&) {
        if (mounted() && m_ready) {
            applySavedSettings();
        }
    });
    m_settings = m_scope.watch(settingsProvider);
    m_scope.listen(settingsProvider, this,
                   [this](const std::shared_ptr<const Settings>& next) { onSettings(next); });
}

void HomeScreenState::onCloudState(const std::shared_ptr<const CloudState>& next) {
    const std::shared_ptr<const CloudState> previous = std::exchange(m_cloud, next);
    if (!mounted() || !m_ready) {
        return;
    }
    if (previous && previous->policy.disabledFeatures == next->policy.disabledFeatures &&
        previous->policy.disabledSources == next->policy.disabledSources) {
        return;
    }
    applyCloudPolicy(previous ? std::optional(previous->policy) : std::nullopt, next->policy);
}

void HomeScreenState::onSettings(const std::shared_ptr<const Settings>& next) {
    const std::shared_ptr<const Settings> previous = std::exchange(m_settings, next);
    if (!mounted()) {
        return;
    }
    if (!previous || previous->showQuakeInfoInEewView != next->showQuakeInfoInEewView) {
        EarthquakeNotifier& earthquakes = m_scope.read(earthquakeProvider);
        earthquakes.update(earthquakes.state()->events, visibleActiveEvents());
    }
    scheduleObsConfigure(*next);
}

void HomeScreenState::scheduleObsConfigure(const Settings& settings) {
    // Taken now: a burst of edits configures OBS once, with the last edit's values.
    m_pendingObs = ObsConfig::fromSettings(effectiveSettings(settings));
    m_obsDebounce->stop();
    m_obsDebounce->start(kObsDebounceMs);
}

QCoro::Task<void> HomeScreenState::bootstrap() {
    QPointer<HomeScreenState> self(this);
    [](QPointer<HomeScreenState> state,
       std::shared_ptr<JmaStationCatalog> catalog) -> QCoro::Task<void> {
        co_await catalog->ensureLoaded();
        if (state && state->mounted()) {
            state->publishObservedIntensity(*state->m_scope.watch(jmaXmlReportsProvider));
        }
    }(self, m_stationCatalog);

    // Copied: the load outlives a controller removed meanwhile.
    const SettingsService store = m_services.settingsStore;
    const Settings loaded = co_await store.load();
    if (!self || !mounted()) {
        co_return;
    }
    m_scope.read(settingsProvider).update([&loaded](const Settings&) { return loaded; });

    co_await m_dmdata->initialize();
    if (!self || !mounted()) {
        co_return;
    }

    // From here on nothing is awaited.
    const Settings effective = effectiveSettings(loaded);
    m_ready = true;
    // Not awaited: the contract check may take seconds. The aggregation drops what DMDATA has
    // taken over once it ends; until then the free sources stand.
    [](QPointer<HomeScreenState> state, QCoro::Task<void> applied) -> QCoro::Task<void> {
        co_await std::move(applied);
        if (state && state->m_agg) {
            state->m_agg->syncDmdataArbiter();
        }
    }(self, m_dmdata->applySettings(effective.dmdataEnabled, effective.dmdataTakeoverEarthquake,
                                    effective.dmdataTakeoverEew, effective.dmdataTakeoverTsunami));
    m_services.setMonitoringOptIn(effective.crashReporting);
    setSoundEnabled(effective.soundEnabled);
    applyTts(effective);
    const CloudPolicy current = policy();
    if (stations(current, QStringLiteral("localStation")) &&
        current.allows(QStringLiteral("localStation"))) {
        m_services.localStations->start();
    }
    restartTimer(*m_stationTimer, kStationCommitMs);
    initWindow(effective);
    m_tts->init();
    loadDeviceId();
    subscribeHypo();
    restartLayerTimers(effective);
    m_services.syncServerTime();
    loadTravelTable();
    m_services.loadStaticLayers();
    if (current.allows(QStringLiteral("plugins"))) {
        startPlugins();
    } else {
        pluginRuntime().setCloudEnabled(false);
    }
    startAggregation();
    applyRemoteStations();
    pollTsunami();
    pollJmaXml();
    restartTimer(*m_jmaXmlTimer, kJmaXmlPollMs);
    restartTimer(*m_statusTimer, kStatusMs);
    subscribePlugins();
    if (shouldShowInitialSetupWizard(effective) && mounted()) {
        setShowWizard(true);
    }
}

bool HomeScreenState::shouldShowInitialSetupWizard(const Settings& settings) {
    return !settings.setupDone;
}

void HomeScreenState::restartTimer(ClockTimer& timer, qint64 intervalMs) {
    timer.stop();
    timer.start(intervalMs);
}

void HomeScreenState::subscribeHypo() {
    if (m_hypoSubscription) {
        return;
    }
    m_hypoSubscription = connect(m_hypo.get(), &HypoService::estimates, this,
                                 [this](const std::optional<HypoEstimate>& estimate) {
                                     if (mounted()) {
                                         m_scope.read(hypoProvider).setState(estimate);
                                     }
                                 });
    // The box comes back with the cycle that made it, which may run on the service's worker.
    m_shakeBoxSubscription = connect(m_hypo.get(), &HypoService::shakeTriggersChanged, this,
                                     [this](const QList<HypoTrigger>& triggers) {
                                         if (mounted() && runtimeSettings().hypoEnabled) {
                                             m_scope.read(shakeTriggerProvider).set(triggers);
                                         }
                                     });
}

void HomeScreenState::subscribePlugins() {
    disconnect(m_pluginSubscription);
    m_pluginSubscription = connect(
        &pluginRuntime(), &PluginRuntime::changes, this, [this](const PluginRuntimeEvent& event) {
            using Kind = PluginRuntimeEventKind;
            const bool affectsItems = event.kind == Kind::data || event.kind == Kind::toggled ||
                                      event.kind == Kind::removed || event.kind == Kind::reloaded;
            if (affectsItems && mounted()) {
                refreshPluginEvents();
                reportPluginStatus();
            }
        });
}

void HomeScreenState::restartLayerTimers(const Settings& settings) {
    m_tsunamiTimer->stop();
    if (!settings.hypoEnabled) {
        m_hypo->reset();
        m_scope.read(shakeTriggerProvider).clear();
    }
    applyRemoteStations();
    if (anyTsunamiDisplay(settings)) {
        m_tsunamiTimer->start(kTsunamiPollMs);
    }
}

QCoro::Task<void> HomeScreenState::finishWizard(Settings settings) {
    m_scope.read(settingsProvider).update([&settings](const Settings&) { return settings; });
    m_services.setMonitoringOptIn(policy().allows(QStringLiteral("crashReporting")) &&
                                  settings.crashReporting);
    m_services.window->setMinimizeToTray(settings.minimizeToTray);
    const Settings effective = effectiveSettings(settings);
    setSoundEnabled(effective.soundEnabled);
    applyTts(effective);
    // The settings apply for this run whatever the save gives; only closing waits for it.
    restartLayerTimers(effective);
    applyRemoteStations();
    const AliveGuard alive(this);
    if (m_wizardSave) {
        co_await m_wizardSave(m_services.settingsStore, settings);
    } else {
        co_await m_services.settingsStore.save(settings);
    }
    if (alive && mounted()) {
        setShowWizard(false);
    }
}

void HomeScreenState::applySavedSettings() {
    const Settings settings = *m_scope.watch(settingsProvider);
    m_services.settingsStore.save(settings);
    const Settings effective = effectiveSettings(settings);
    m_services.setMonitoringOptIn(effective.crashReporting);
    setSoundEnabled(effective.soundEnabled);
    applyTts(effective);
    applyDmdataSettings(settings);
    m_services.window->setMinimizeToTray(settings.minimizeToTray);
    restartLayerTimers(effective);
    applyRemoteStations();
    pollTsunami();
}

QCoro::Task<void> HomeScreenState::applyDmdataSettings(Settings settings) {
    const AliveGuard alive(this);
    const Settings effective = effectiveSettings(settings);
    co_await m_dmdata->applySettings(effective.dmdataEnabled, effective.dmdataTakeoverEarthquake,
                                     effective.dmdataTakeoverEew, effective.dmdataTakeoverTsunami);
    if (!alive) {
        co_return;
    }
    if (m_agg) {
        m_agg->syncDmdataArbiter();
    }
    if (mounted()) {
        pollTsunami();
        pollJmaXml();
    }
}

void HomeScreenState::initWindow(const Settings& settings) {
    WindowService* window = m_services.window;
    window->init();
    window->setOnQuit([store = m_services.settingsStore,
                       settings = QPointer<SettingsNotifier>(&m_scope.read(settingsProvider)),
                       window] { saveAndQuit(store, settings, window); });
    window->setMinimizeToTray(settings.minimizeToTray);
}

QCoro::Task<void> HomeScreenState::loadTravelTable() {
    // Failures fall back inside the loaders; nothing is reported.
    co_await m_services.loadTravelTables();
}

QCoro::Task<void> HomeScreenState::loadDeviceId() {
    const AliveGuard alive(this);
    const QString deviceId = co_await m_services.loadDeviceId();
    if (alive && mounted()) {
        m_services.attachDeviceId(deviceId);
    }
}

QCoro::Task<void> HomeScreenState::startPlugins() {
    const AliveGuard alive(this);
    try {
        PluginRuntime& runtime = pluginRuntime();
        if (runtime.cloudEnabled()) {
            co_await runtime.start();
        } else {
            co_await runtime.setCloudEnabled(true);
        }
        if (alive && mounted()) {
            reportPluginStatus();
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("[plugin] start failed: ") +
                                    QString::fromUtf8(error.what());
    }
}

void HomeScreenState::setSoundEnabled(bool enabled) {
    audio().setEnabled(enabled);
}

AudioService& HomeScreenState::audio() {
    if (m_audio == nullptr) {
        m_audio = &m_scope.read(audioServiceProvider).get();
    }
    return *m_audio;
}

PluginRuntime& HomeScreenState::pluginRuntime() {
    return m_scope.read(pluginRuntimeProvider).get();
}

MomentTensorService* HomeScreenState::momentTensors() {
    if (!m_momentTensors && mounted()) {
        m_momentTensors = m_services.makeMomentTensors(
            m_scope.read(cloudAccountProvider).catalogFeed(), m_scope.read(clockProvider).get());
    }
    return m_momentTensors.get();
}

BulletinService& HomeScreenState::bulletins() {
    if (!m_bulletins) {
        m_bulletins = m_services.makeBulletins(m_scope.read(cloudAccountProvider).catalogFeed());
    }
    return *m_bulletins;
}

NmefcService& HomeScreenState::nmefc() {
    if (!m_nmefc) {
        m_nmefc = m_services.makeNmefc(m_scope.read(cloudAccountProvider).catalogFeed());
    }
    return *m_nmefc;
}

StationFeed& HomeScreenState::stationFeed() {
    if (!m_stationFeed) {
        m_stationFeed = m_services.makeStationFeed(m_scope.read(cloudAccountProvider).catalogFeed(),
                                                   m_scope.read(clockProvider).get(), [this] {
                                                       if (mounted()) {
                                                           applyRemoteStations();
                                                       }
                                                   });
    }
    return *m_stationFeed;
}

void HomeScreenState::setShowWizard(bool show) {
    if (m_showWizard != show) {
        m_showWizard = show;
        Q_EMIT layoutChanged();
    }
}

void HomeScreenState::setSettingsOpen(bool open) {
    if (m_settingsOpen != open) {
        m_settingsOpen = open;
        Q_EMIT layoutChanged();
    }
}

void HomeScreenState::setSidebarHidden(bool hidden) {
    if (m_sidebarHidden != hidden) {
        m_sidebarHidden = hidden;
        Q_EMIT layoutChanged();
    }
}

void HomeScreenState::setPicking(bool picking) {
    if (m_picking != picking) {
        m_picking = picking;
        Q_EMIT layoutChanged();
    }
}

void HomeScreenState::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    m_obsDebounce->stop();
    m_obs->dispose();
    for (ClockTimer* timer :
         {m_tsunamiTimer.get(), m_statusTimer.get(), m_jmaXmlTimer.get(), m_stationTimer.get()}) {
        timer->stop();
    }
    disconnect(m_hypoSubscription);
    disconnect(m_shakeBoxSubscription);
    disconnect(m_pluginSubscription);
    m_hypo->dispose();
    m_dmdata->detachFeed(m_dmdataFeedListener);

    const CloudState& cloud = *m_scope.watch(cloudProvider);
    if (m_ready && (cloud.policy.minimumBuild > AppVersion::kBuildNumber || cloud.restricted)) {
        m_services.localStations->stop();
        pluginRuntime().setCloudEnabled(false);
        m_dmdata->applySettings(false, false, false, false);
    }

    if (m_agg) {
        TrainingNotifier& training = m_scope.read(trainingProvider);
        if (training.aggregation == m_agg.get()) {
            training.aggregation = nullptr;
        }
        m_agg->dispose();
        m_agg.reset();
    }
    if (m_stationFeed) {
        m_stationFeed->dispose();
    }
    if (m_nmefc) {
        m_nmefc->dispose();
    }
    if (m_momentTensors) {
        m_momentTensors->dispose();
    }
    if (m_bulletins) {
        m_bulletins->dispose();
    }
    m_speechTimer->stop();
    m_pendingSpeech.reset();
    if (m_audio != nullptr) {
        m_audio->dispose();
    }
    m_tts->dispose();
}

}  // namespace varnek
