/*
 * Owns the home screen's working parts and runs them from start-up to disposal. The constructor
 * builds them in dependency order, listens to the cloud and settings providers and launches
 * bootstrap(), which loads the settings, initialises DMDATA, marks the session ready and then
 * starts the services step by step. Stations and tsunami lists flow through callbacks into the
 * alert sounds, while a status timer and plugin events refresh the feeds. Two session states gate
 * the work: mounted() ends with dispose(), and ready() holds back handlers that would run ahead of
 * bootstrap().
 */
#include "session/home_screen_state.h"

#include <QPointer>
#include <QtDebug>

#include <exception>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "config/app_version.h"
#include "services/bulletins/jma/jma_station_catalog.h"
#include "services/desktop/window_service.h"
#include "services/hypo/hypo_service.h"
#include "services/local_station/local_station_server.h"
#include "services/obs/obs_recorder.h"
#include "services/products/moment_tensors/moment_tensor_service.h"
#include "services/sound/audio_service.h"
#include "services/tts/tts_service.h"
#include "session/alert_sounds.h"
#include "session/failure_notice.h"
#include "session/quake_feeds.h"
#include "state/plugin_providers.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/training_provider.h"

namespace varnek {

namespace {

// The tray's quit: saves the settings the user has now, then asks the host to quit. Holds only
// what outlives every home screen, so a quit after a sign-out still saves and quits.
QCoro::Task<void> saveAndQuit(SettingsService store, QPointer<SettingsNotifier> settings,
                              WindowService* window) {
    // The pointer is null once the settings notifier has been destroyed. There is then nothing
    // current to save, and the quit goes ahead alone.
    if (settings) {
        // Quitting goes ahead whatever the save gives; the store logs a failure.
        co_await store.save(*settings->state());
    }
    co_await window->quit();
}

}  // namespace

HomeScreenState::HomeScreenState(ProviderScope& scope, HomeServices services, QObject* parent)
    : QObject(parent), m_session(scope, std::move(services)) {
    HomeServices& makers = m_session.services();
    Clock& clock = m_session.clock();
    std::unique_ptr<HypoService> hypo = makers.makeHypo(clock);
    std::shared_ptr<JmaStationCatalog> stationCatalog = makers.makeStationCatalog();
    auto tts = std::make_unique<TtsService>(clock, makers.makeSpeechEngine);
    auto obs = std::make_unique<ObsRecorder>(clock);
    // Timers due at the same moment fire in the order they were made: the station commit, the
    // status rows, the polls, then the recorder's settling and the deferred speech.
    m_stations = std::make_unique<StationMerge>(
        m_session, std::move(hypo),
        [this](const QList<Station>& stations, const Settings& effective) {
            // m_sounds is still null when this callback is made. It is read at call time, so
            // StationMerge must not call back before m_sounds is set further down. The tsunami
            // callback below has the same condition.
            m_sounds->onStations(stations, effective);
        });
    m_statusTimer = clock.createTimer();
    m_polls = std::make_unique<BulletinPolls>(
        m_session, std::move(stationCatalog),
        [this](const QList<TsunamiAlert>& published, const Settings& effective) {
            m_sounds->onTsunami(published, effective);
        });
    // Made before AlertSounds, which is given a reference to it.
    m_speech = std::make_unique<AlertSpeech>(m_session, std::move(tts), std::move(obs));
    m_sounds = std::make_unique<AlertSounds>(m_session, *m_speech);
    m_layout = std::make_unique<HomeLayout>(m_session);
    connect(m_layout.get(), &HomeLayout::changed, this, &HomeScreenState::layoutChanged);
    connect(m_statusTimer.get(), &ClockTimer::timeout, this, [this] {
        // The server time asked at start fails when a busy start-up outlasts its deadline; it is
        // asked again while the screen runs, the clock itself spacing the tries and resyncs.
        m_session.services().syncServerTime();
        publishSourceStatus();
        reportPluginStatus();
        m_feeds->refreshPluginEvents();
    });

    // The DMDATA client first: the aggregation takes its arbiter.
    m_session.dmdata();
    // Takes references to the sounds, the speech and the polls, so it can be built only after all
    // three.
    m_feeds = std::make_unique<QuakeFeeds>(m_session, *m_sounds, *m_speech, *m_polls);
    // Comes after m_feeds is set, because onSettings() uses the feeds without a null check.
    listenToProviders();
    // Comes last because a QCoro task starts at once: bootstrap() runs inside this constructor up
    // to its first real suspension and needs the members to exist.
    startUnawaited(QStringLiteral("start-up"), bootstrap(),
                   startupFailureReport(QStringLiteral("start-up")));
}

HomeScreenState::~HomeScreenState() {
    // Does nothing if the owner has already called dispose(), since the session is then no longer
    // mounted.
    dispose();
}

AggregationService* HomeScreenState::aggregation() const {
    return m_feeds->aggregation();
}

void HomeScreenState::listenToProviders() {
    ProviderScope& scope = m_session.scope();
    // The value read here is the baseline the first change is compared with, so it is taken before
    // listening.
    m_cloud = scope.watch(cloudProvider);
    scope.listen(cloudProvider, this,
                 [this](const std::shared_ptr<const CloudState>& next) { onCloudState(next); });
    scope.listen(cloudPreferencesImportProvider, this, [this](const auto&) {
        // An import that arrives before the session is ready is not applied here; bootstrap() is
        // then still in its awaited loads.
        if (mounted() && ready()) {
            applySavedSettings();
        }
    });
    m_settings = scope.watch(settingsProvider);
    scope.listen(settingsProvider, this,
                 [this](const std::shared_ptr<const Settings>& next) { onSettings(next); });
}

void HomeScreenState::onCloudState(const std::shared_ptr<const CloudState>& next) {
    // The new state is stored before the checks, so the baseline moves on even for changes that
    // are not acted on. A policy change before ready() needs no replay: bootstrap() reads the
    // policy current at that time.
    const std::shared_ptr<const CloudState> previous = std::exchange(m_cloud, next);
    if (!mounted() || !ready()) {
        return;
    }
    // Cloud states can differ in other ways, such as the restricted flag. Only a difference in the
    // disabled features or sources leads to applyCloudPolicy().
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
        m_feeds->republishActive();
    }
    // Unlike the station server below, this does not wait for ready(), and it is asked for on each
    // settings change while mounted.
    m_speech->scheduleObsConfigure(effectiveSettings(*next));
    // Before ready() the server is left alone, because bootstrap() starts it with the loaded
    // settings. Later it is touched only when its own switch changes, not on each settings edit.
    if (ready() && (!previous || previous->localStationEnabled != next->localStationEnabled)) {
        syncLocalStationServer(effectiveSettings(*next));
    }
}

QCoro::Task<void> HomeScreenState::bootstrap() {
    // The controller can be destroyed while this coroutine is suspended. The guard is a local, so
    // it can still be asked afterwards, when no member may be touched.
    const AliveGuard alive(this);
    startUnawaited(QStringLiteral("station catalogue load"), m_polls->loadStationCatalog(),
                   startupFailureReport(QStringLiteral("station catalogue load")));

    // Copied: the load outlives a controller removed meanwhile.
    const SettingsService store = m_session.services().settingsStore;
    std::optional<Settings> loaded;
    try {
        loaded = co_await store.load();
    } catch (const std::exception& error) {
        if (alive) {
            reportStartupFailure(QStringLiteral("settings load"), error);
        }
    }
    // The order matters: mounted() is a member call and is valid only if the controller still
    // exists. The second test catches one that exists but is already disposed.
    if (!alive || !mounted()) {
        co_return;
    }
    // After a failed load the provider keeps the settings it already holds, and start-up goes on
    // with those.
    if (loaded) {
        m_session.scope().read(settingsProvider).update([&loaded](const Settings&) {
            return *loaded;
        });
    }

    try {
        co_await m_session.dmdata().initialize();
    } catch (const std::exception& error) {
        if (alive) {
            reportStartupFailure(QStringLiteral("DMDATA initialisation"), error);
        }
    }
    if (!alive || !mounted()) {
        co_return;
    }

    // From here on nothing is awaited. Each step stands alone: one that throws is logged and
    // shown, and the steps after it still run.
    HomeServices& services = m_session.services();
    // Read after the load, so the steps see the stored values. The steps may capture this local by
    // reference because startupStep() runs them before it returns.
    const Settings effective = effectiveSettings(*m_session.scope().watch(settingsProvider));
    // Opens the ready() gates before the steps run, so a cloud or settings change that arrives
    // during them is handled and not dropped.
    m_session.markReady();
    // Not awaited: the contract check may take seconds. The aggregation drops what DMDATA has
    // taken over once it ends; until then the free sources stand.
    startUnawaited(
        QStringLiteral("DMDATA settings"),
        [](QPointer<HomeScreenState> state, QCoro::Task<void> applied) -> QCoro::Task<void> {
            // The lambda captures nothing: its parameters are copied into the coroutine and
            // survive the wait, whereas captures would die with the temporary lambda. The QPointer
            // turns null if the controller goes before DMDATA answers.
            co_await std::move(applied);
            if (state) {
                state->m_feeds->syncDmdataArbiter();
            }
        }(this, m_session.dmdata().applySettings(
                    effective.dmdataEnabled, effective.dmdataTakeoverEarthquake,
                    effective.dmdataTakeoverEew, effective.dmdataTakeoverTsunami)),
        startupFailureReport(QStringLiteral("DMDATA settings")));
    startupStep(QStringLiteral("monitoring opt-in"),
                [&] { services.setMonitoringOptIn(effective.crashReporting); });
    startupStep(QStringLiteral("sound"),
                [&] { m_session.audio().setEnabled(effective.soundEnabled); });
    startupStep(QStringLiteral("speech settings"), [&] { m_speech->applySettings(effective); });
    const CloudPolicy current = m_session.policy();
    startupStep(QStringLiteral("LAN station server"), [&] { syncLocalStationServer(effective); });
    startupStep(QStringLiteral("station commits"), [this] { m_stations->startCommits(); });
    startupStep(QStringLiteral("window"), [&] { initWindow(effective); });
    startupStep(QStringLiteral("speech"), [this] { m_speech->tts().init(); });
    startUnawaited(QStringLiteral("device id"), loadDeviceId(),
                   startupFailureReport(QStringLiteral("device id")));
    startupStep(QStringLiteral("hypocentres"), [this] { m_stations->subscribeHypo(); });
    startupStep(QStringLiteral("layer timers"), [&] { restartLayerTimers(effective); });
    startupStep(QStringLiteral("server time"), [&] { services.syncServerTime(); });
    startUnawaited(QStringLiteral("travel tables"), loadTravelTable(),
                   startupFailureReport(QStringLiteral("travel tables")));
    startupStep(QStringLiteral("static layers"), [&] { services.loadStaticLayers(); });
    // Where the policy forbids plugins, the runtime is explicitly told so instead of just not
    // being started.
    startUnawaited(QStringLiteral("plugins"),
                   current.allows(policy_key::kPlugins) ? startPlugins()
                                                        : pluginRuntime().setCloudEnabled(false),
                   startupFailureReport(QStringLiteral("plugins")));
    startupStep(QStringLiteral("earthquake feeds"), [this] { m_feeds->start(); });
    startupStep(QStringLiteral("remote stations"), [this] { m_stations->applyRemoteStations(); });
    m_polls->pollTsunami();
    m_polls->pollJmaXml();
    startupStep(QStringLiteral("bulletin polls"), [this] { m_polls->startJmaXmlPolls(); });
    startupStep(QStringLiteral("status rows"), [this] {
        m_statusTimer->stop();
        m_statusTimer->start(kStatusMs);
    });
    // Events sent before this subscription are not lost to the screen for good: startPlugins()
    // reports the status when it ends, and the status timer refreshes the plugin events on each
    // tick.
    startupStep(QStringLiteral("plugin events"), [this] { subscribePlugins(); });
    if (shouldShowInitialSetupWizard(effective) && mounted()) {
        setShowWizard(true);
    }
}

// Contains failures that derive from std::exception. The step runs synchronously, so what a task
// started inside it throws later does not arrive here.
void HomeScreenState::startupStep(const QString& name, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        reportStartupFailure(name, error);
    }
}

// Takes the place of a rethrow, so start-up continues. The log line is written in any case, the
// notice only while the session is mounted.
void HomeScreenState::reportStartupFailure(const QString& name, const std::exception& error) {
    const QString failure = QString::fromUtf8(error.what());
    qWarning().noquote() << QStringLiteral("[%1] failed: %2").arg(name, failure);
    if (mounted()) {
        showFailureNotice(m_session, failure_notice::kStartUp, name, failure);
    }
}

// The counterpart of reportStartupFailure() for tasks that are not awaited. The callback carries
// its own lifetime guard, so it may be called after this controller is gone.
TaskFailureReport HomeScreenState::startupFailureReport(const QString& name) {
    return failureNoticeReport(m_session, failure_notice::kStartUp, name);
}

bool HomeScreenState::shouldShowInitialSetupWizard(const Settings& settings) {
    return !settings.setupDone;
}

void HomeScreenState::subscribePlugins() {
    // Drops an earlier subscription first, so calling this again does not make each event run the
    // handler twice. On the first call there is nothing to disconnect, which Qt accepts.
    disconnect(m_pluginSubscription);
    m_pluginSubscription = connect(
        &pluginRuntime(), &PluginRuntime::changes, this, [this](const PluginRuntimeEvent& event) {
            using Kind = PluginRuntimeEventKind;
            // These four kinds are taken as changing which plugin items exist. For other kinds the
            // feed and the status rows are left as they are.
            const bool affectsItems = event.kind == Kind::data || event.kind == Kind::toggled ||
                                      event.kind == Kind::removed || event.kind == Kind::reloaded;
            if (affectsItems && mounted()) {
                m_feeds->refreshPluginEvents();
                reportPluginStatus();
            }
        });
}

void HomeScreenState::initWindow(const Settings& settings) {
    WindowService* window = m_session.services().window;
    window->init();
    // Captures the store by copy, the notifier by QPointer and the window by plain pointer, but
    // not this: the handler stays set after the controller is destroyed. The window service
    // therefore has to outlive it.
    window->setOnQuit(
        [store = m_session.services().settingsStore,
         settings = QPointer<SettingsNotifier>(&m_session.scope().read(settingsProvider)), window] {
            startUnawaited(QStringLiteral("save and quit"), saveAndQuit(store, settings, window));
        });
    startUnawaited(QStringLiteral("window: minimize to tray"),
                   window->setMinimizeToTray(settings.minimizeToTray));
}

QCoro::Task<void> HomeScreenState::loadTravelTable() {
    // Failures fall back inside the loaders; nothing is reported.
    co_await m_session.services().loadTravelTables();
}

QCoro::Task<void> HomeScreenState::loadDeviceId() {
    const AliveGuard alive(this);
    const QString deviceId = co_await m_session.services().loadDeviceId();
    // An id that arrives after disposal is dropped and not attached.
    if (alive && mounted()) {
        m_session.services().attachDeviceId(deviceId);
    }
}

QCoro::Task<void> HomeScreenState::startPlugins() {
    const AliveGuard alive(this);
    try {
        PluginRuntime& runtime = pluginRuntime();
        // Start-up has two ways in: a runtime already enabled for the cloud is started directly,
        // while a disabled one is switched on.
        if (runtime.cloudEnabled()) {
            co_await runtime.start();
        } else {
            co_await runtime.setCloudEnabled(true);
        }
        if (alive && mounted()) {
            reportPluginStatus();
        }
    } catch (const std::exception& error) {
        // The failure is handled here and goes to the log alone. The report that bootstrap()
        // passes with this task does not see it, so no notice is shown.
        qWarning().noquote() << QStringLiteral("[plugin] start failed: ") +
                                    QString::fromUtf8(error.what());
    }
}

PluginRuntime& HomeScreenState::pluginRuntime() {
    return m_session.scope().read(pluginRuntimeProvider).get();
}

// Creates the service on first use, which spares sessions that never ask for it. The result is
// null if the first request comes after disposal, so callers must check it. The controller keeps
// ownership.
MomentTensorService* HomeScreenState::momentTensors() {
    if (!m_momentTensors && mounted()) {
        m_momentTensors = m_session.services().makeMomentTensors(
            m_session.scope().read(cloudAccountProvider).catalogFeed(), m_session.clock());
    }
    return m_momentTensors.get();
}

void HomeScreenState::speakTsunamiDrill() {
    // Training can be switched off by the cloud policy, which is asked at each call and so takes
    // effect without a restart.
    if (!mounted() || !m_session.policy().allows(policy_key::kTraining)) {
        return;
    }
    m_sounds->speakTsunamiDrill(m_session.scope().watch(trainingProvider)->tsunamiAlerts);
}

// Shuts down in two passes: first stops what produces new work, then disposes the parts. Repeated
// calls return at the mounted() test, so the destructor may follow an explicit call.
void HomeScreenState::dispose() {
    if (!mounted()) {
        return;
    }
    // Comes first, so that mounted() is already false for callbacks and resumed coroutines while
    // the rest is taken down.
    m_session.markDisposed();
    m_speech->stopRecorder();
    m_statusTimer->stop();
    m_stations->stop();
    disconnect(m_pluginSubscription);

    const CloudState& cloud = *m_session.scope().watch(cloudProvider);
    // The LAN server, the plugins and DMDATA are stopped here only when the program is barred from
    // use. With a minimum build of 120, build 119 stops them and build 120 does not. The ready()
    // test skips this if bootstrap() had not yet got as far as starting them.
    if (ready() && (cloud.policy.minimumBuild > AppVersion::kBuildNumber || cloud.restricted)) {
        m_session.services().localStations->stop();
        // Not awaited, as a destructor cannot wait. The stop tasks run on after the controller is
        // gone.
        startUnawaited(QStringLiteral("plugins stop"), pluginRuntime().setCloudEnabled(false));
        startUnawaited(QStringLiteral("DMDATA stop"),
                       m_session.dmdata().applySettings(false, false, false, false));
    }

    // The feeds go first because they hold references to the sounds, the speech and the polls. The
    // speech goes last, as the sounds refer to it too.
    m_feeds->dispose();
    m_stations->dispose();
    m_polls->dispose();
    // Tests the member directly, so disposal does not involve a service that was never asked for.
    if (m_momentTensors) {
        m_momentTensors->dispose();
    }
    // The pointer is null when the session has no audio service in use, and there is then nothing
    // to dispose.
    if (AudioService* audio = m_session.audioInUse()) {
        audio->dispose();
    }
    m_speech->dispose();
}

}  // namespace varnek
