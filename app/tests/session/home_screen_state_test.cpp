/*
 * Runs a real HomeScreenState on recording fakes and a virtual clock, and checks its start-up
 * order, polls, reactions to the cloud policy, saves and shutdown. The fakes append to one shared
 * log, home.log, so tests compare call names, counts and order as strings. A test usually writes
 * settings to the temporary folder, calls start(), then changes a provider in scope or calls the
 * state and looks at the log, the providers or the settings file. Timers move only with
 * clock.advance(), while saves to disk finish on their own time and are waited for with
 * eventually() or waitUntilReady().
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>

#include "config/app_version.h"
#include "platform/audio/sound_output.h"
#include "platform/method_channel.h"
#include "platform/window_channel.h"
#include "services/aggregation/aggregation_service.h"
#include "services/desktop/window_service.h"
#include "services/obs/obs_recorder.h"
#include "services/sound/audio_service.h"
#include "services/tts/tts_service.h"
#include "session/home_screen_state.h"
#include "state/audio_service_provider.h"
#include "state/notification_feed_provider.h"
#include "state/plugin_providers.h"
#include "state/settings_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/hypo_provider.h"
#include "state/training_provider.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/fake_secure_store.h"
#include "support/fakes/home_fakes.h"
#include "support/log_capture.h"
#include "support/scope_clock.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"
#include "ui/settings/save_failure_notice.h"

namespace varnek {
namespace {

using testing::CallLog;

// A sound output that plays nothing: these tests look at the player's switch only.
class SilentOutput final : public SoundOutput {
public:
    void preload(const QString&) override {}
    void start(const QString&, bool) override {}
    void stop() override {}
    bool isPlaying() const override { return false; }
};

class HomeScreenStateTest : public ::testing::Test {
protected:
    // The overrides are registered before the two reads at the end, because those reads create the
    // account and the plugin runtime through them.
    HomeScreenStateTest() {
        testing::useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider,
                           [](ProviderScope&) { return std::make_unique<testing::FakeAccount>(); });
        scope.overrideWith(dmdataControllerProvider, [this](ProviderScope&) {
            return std::make_unique<DmdataController>(
                [this](DmdataGateway::FeedCallback, DmdataGateway::StatusCallback onStatus) {
                    // With the clock and the delay passed in, initialisation stays pending until
                    // the virtual clock has moved on by 10 ms.
                    return std::make_unique<testing::RecordingDmdataGateway>(
                        home.log, std::move(onStatus), &clock, kDmdataInitMs);
                });
        });
        scope.overrideWith(pluginRuntimeProvider, [this](ProviderScope&) {
            auto runtime = std::make_shared<testing::RecordingPluginRuntime>(home.log);
            // The provider shares ownership of the runtime; this plain pointer only lets tests set
            // and inspect the fake.
            plugins = runtime.get();
            return std::make_unique<Instance<PluginRuntime>>(runtime);
        });
        scope.overrideWith(audioServiceProvider, [this](ProviderScope&) {
            // The player is the real AudioService, so its enabled() switch can be tested; only the
            // output below it is silent.
            return std::make_unique<Instance<AudioService>>(
                std::make_shared<AudioService>(clock, std::make_unique<SilentOutput>(),
                                               SoundFolders{dir.path(), dir.path(), dir.path()}));
        });
        // The cast relies on the override above, which makes a FakeAccount. If that factory
        // returns another type, this line has to change with it.
        account = static_cast<testing::FakeAccount*>(&scope.read(cloudAccountProvider));
        // The result is not needed: the read runs the factory, which sets plugins, so a test can
        // prepare the fake before start().
        scope.read(pluginRuntimeProvider);
    }

    // The DMDATA client takes this long to initialise, so a test can look between the awaits.
    static constexpr qint64 kDmdataInitMs = 10;

    // Has to run before the state is built, since the start-up loads this file. A failed assertion
    // here returns from the helper only; the calling test goes on.
    void writeSettings(const Settings& settings) {
        auto saved = SettingsService(dir.path(), store).save(settings);
        ASSERT_TRUE(testing::waitUntilReady(saved));
    }

    // A missing file and unreadable JSON both give an empty object, so isEmpty() can stand for
    // "not saved yet" while a test waits.
    QJsonObject settingsFile() const {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("settings.json")));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Each call replaces the whole policy rather than adding to it, so publishPolicy({}) lifts
    // whatever an earlier call had disabled.
    void publishPolicy(const CloudPolicy& policy, bool restricted = false) {
        scope.read(cloudProvider).setState(CloudState{policy, true, true, restricted});
    }

    // Building the state only gets as far as the DMDATA wait; the 10 ms advance completes the
    // start-up. EXPECT is used because ASSERT cannot return from a function that has a result.
    std::unique_ptr<HomeScreenState> start() {
        auto state = std::make_unique<HomeScreenState>(scope, home.services());
        clock.advance(kDmdataInitMs);
        EXPECT_TRUE(state->ready());
        return state;
    }

    // The calls logged since the given count.
    QStringList logSince(qsizetype from) const { return home.log->mid(from); }
    qsizetype count(const QString& entry) const { return home.log->count(entry); }

    // The order of these members matters. home is built from dir, store and window, and host from
    // home.log and channels. scope is declared after all of them and so destroyed before them,
    // while the clock, log and folders used by the objects it holds still exist.
    QTemporaryDir dir;
    std::shared_ptr<testing::FakeSecureStore> store = std::make_shared<testing::FakeSecureStore>();
    testing::VirtualClock clock;
    MethodChannelRegistry channels;
    WindowService window{clock, channels};
    testing::RecordingHome home{dir.path(), store, window};
    testing::RecordingWindowHost host{home.log, channels};
    ProviderScope scope;
    testing::FakeAccount* account = nullptr;
    testing::RecordingPluginRuntime* plugins = nullptr;
};

TEST_F(HomeScreenStateTest, FirstRunStartsEveryServiceInOrderBeforeTheWizard) {
    // Built directly instead of through start(), so that the log can be read while the DMDATA
    // client is still initialising.
    HomeScreenState state(scope, home.services());
    // The wizard's appearance goes into the same log as the service calls, which lets the list
    // below prove that it comes last.
    QObject::connect(&state, &HomeScreenState::layoutChanged, &state, [this, &state] {
        home.log->append(state.showWizard() ? QStringLiteral("wizard shown")
                                            : QStringLiteral("wizard hidden"));
    });
    EXPECT_EQ(*home.log, (QStringList{"catalog.ensureLoaded", "dmdata.initialize"}))
        << "the start-up waits for the settings, then for the DMDATA client";
    EXPECT_FALSE(state.ready());

    clock.advance(kDmdataInitMs);
    EXPECT_TRUE(state.ready());
    // The whole log is compared, so an added, missing or moved start-up call fails here. A new
    // step has to be entered at its exact place, and a call that runs twice, such as hypo.ingest,
    // is listed twice.
    EXPECT_EQ(*home.log, (QStringList{
                             "catalog.ensureLoaded",
                             "dmdata.initialize",
                             "dmdata.configure 0,1,1,1",
                             "monitoring.optIn 0",
                             "localStation.stop",
                             "window.setMinimizeToTray true",
                             "deviceId.load",
                             "deviceId.attach VK-0000-1111-2222",
                             "stationFeed.made",
                             "stationFeed.setEnabled 1",
                             "hypo.ingest 0",
                             "ntp.sync",
                             "travel.load",
                             "staticLayers.load",
                             "plugins.start",
                             "hypo.ingest 0",
                             "bulletins.fetchNoaa 0",
                             "nmefc.fetchAlerts 1",
                             "bulletins.fetchJmaTsunami",
                             "bulletins.fetchJmaReports",
                             "wizard shown",
                         }));
    EXPECT_EQ(state.aggregation(), scope.read(trainingProvider).aggregation);
    EXPECT_TRUE(state.showWizard());
}

TEST_F(HomeScreenStateTest, SetupDoneShowsNoWizardAndTimersDriveThePolls) {
    Settings settings;
    settings.setupDone = true;
    writeSettings(settings);
    const auto state = start();
    EXPECT_FALSE(state->showWizard());
    ASSERT_EQ(count("bulletins.fetchJmaReports"), 1);

    // Sixty seconds bring one more report fetch, 1 + 1 = 2. The tsunami poll fires at 30 s and 60
    // s, so with the one at start it has run 1 + 2 = 3 times.
    clock.advance(HomeScreenState::kJmaXmlPollMs);
    EXPECT_EQ(count("bulletins.fetchJmaReports"), 2);
    EXPECT_EQ(count("bulletins.fetchJmaTsunami"), 3) << "once at start, then every 30 s";
    EXPECT_GT(count("ntp.sync"), 1) << "the server time is asked again, not only at start";
}

TEST_F(HomeScreenStateTest, WithTheThreeTsunamiDisplaysOffNoPeriodicTsunamiPollRuns) {
    Settings settings;
    settings.setupDone = true;
    settings.showJmaTsunami = settings.showNmefcTsunami = settings.showNoaaTsunami = false;
    writeSettings(settings);
    // A poll publishes what the displays allow: nothing, so a seeded alert shows each poll.
    EarthquakeNotifier& earthquakes = scope.read(earthquakeProvider);
    earthquakes.setTsunami({TsunamiAlert{}});
    const auto state = start();
    EXPECT_TRUE(earthquakes.state()->tsunami.isEmpty()) << "the start-up still runs one poll";
    EXPECT_EQ(count("bulletins.fetchJmaReports"), 1);

    // Seeded again because the start-up poll has just cleared the list; a further poll would clear
    // this alert too.
    earthquakes.setTsunami({TsunamiAlert{}});
    // Ninety seconds would hold three tsunami polls, at 30, 60 and 90 s. The report timer fires
    // once in that span, at 60 s, which makes two fetches with the one at start.
    clock.advance(3 * HomeScreenState::kTsunamiPollMs);
    EXPECT_EQ(earthquakes.state()->tsunami.size(), 1) << "no 30 s poll";
    EXPECT_EQ(count("bulletins.fetchJmaTsunami"), 0);
    EXPECT_EQ(count("bulletins.fetchJmaReports"), 2) << "JMA XML keeps its 60 s poll";
}

TEST_F(HomeScreenStateTest, RemovedDuringTheSettingsLoadRunsNothingAfterIt) {
    // This store needs 50 ms of virtual time, which keeps the settings load pending while the
    // state is destroyed. home was built with the first store and has to be given the new one.
    store = std::make_shared<testing::FakeSecureStore>(clock, 50);
    home.useSecureStore(store);
    Settings onDisk;
    onDisk.setupDone = true;
    onDisk.soundEnabled = false;
    {
        auto saved = SettingsService(dir.path(), store).save(onDisk);
        // The save goes through the slow store as well, so the virtual clock has to move before
        // the task can finish.
        clock.advance(100);
        ASSERT_TRUE(testing::waitUntilReady(saved));
    }
    CloudPolicy policy;
    // A required update makes a ready screen stop the process-wide services when it goes. Setting
    // one here shows that a screen removed before it was ready skips those stops.
    policy.minimumBuild = AppVersion::kBuildNumber + 1;
    publishPolicy(policy);

    auto state = std::make_unique<HomeScreenState>(scope, home.services());
    state.reset();
    // Gives the pending load ample time to complete after its owner is gone. The file says
    // setupDone is true, so a provider that still says false proves that the result was dropped.
    clock.advance(1'000);
    EXPECT_EQ(*home.log, (QStringList{"catalog.ensureLoaded", "hypo.dispose"}))
        << "no DMDATA start, and no shutdown of what a ready screen would have started";
    EXPECT_FALSE(scope.watch(settingsProvider)->setupDone);
}

TEST_F(HomeScreenStateTest, DisposeStopsTheProcessWideServicesOnlyOnAnUpdateOrARestriction) {
    Settings settings;
    // The station must be running before each case, or its state afterwards could not tell a stop
    // from a station that never started.
    settings.localStationEnabled = true;
    writeSettings(settings);
    struct Case {
        const char* name;
        qint64 minimumBuild;
        bool restricted;
        bool stops;
    };
    // The boundary is the running build: a minimum equal to it requires no update, one above it
    // does. The restricted case uses minimum 0, so only the restriction can cause its stops.
    for (const Case& c : {Case{"sign-out", AppVersion::kBuildNumber, false, false},
                          Case{"required update", AppVersion::kBuildNumber + 1, false, true},
                          Case{"restricted", 0, true, true}}) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's policy, so that each start-up runs with nothing disabled,
        // required or restricted.
        publishPolicy({});
        auto state = start();
        const qsizetype before = home.log->size();
        CloudPolicy policy;
        policy.minimumBuild = c.minimumBuild;
        publishPolicy(policy, c.restricted);
        state.reset();
        clock.advance(1);

        // The order is part of the check: the hypocentre service goes first, the process-wide
        // stops follow if the case has them, and the feed clients close last.
        QStringList expected{"hypo.dispose"};
        if (c.stops) {
            expected << "localStation.stop"
                     << "plugins.setCloudEnabled 0"
                     << "dmdata.configure 0,0,0,0";
        }
        expected << "stationFeed.dispose"
                 << "nmefc.dispose"
                 << "bulletins.dispose";
        EXPECT_EQ(logSince(before), expected);
        EXPECT_EQ(home.localStations.isRunning(), !c.stops);
        // Turns back on what a stopping case has switched off, since the runtime and the station
        // outlive the state and are used by the next case.
        plugins->setCloudEnabled(true);
        home.localStations.start();
    }
    EXPECT_EQ(account->feedsMade, account->feedsDisposed) << "every feed client is closed";
}

TEST_F(HomeScreenStateTest, PolicyListenerActsOnlyOnChangedDisabledSetsOnceReady) {
    // Set before start(), so that the start-up fetch publishes one report whose survival can be
    // followed through the policy changes below.
    home.products->reports.value = {JmaXmlReport{}};
    const auto state = start();
    EarthquakeNotifier& earthquakes = scope.read(earthquakeProvider);
    // Seeds an event and a tsunami alert, so that the rebuild has something to clear.
    earthquakes.update({EarthquakeEvent{}}, {});
    earthquakes.setTsunami({TsunamiAlert{}});
    ASSERT_EQ(scope.watch(jmaXmlReportsProvider)->size(), 1);
    AggregationService* const first = state->aggregation();
    const qsizetype before = home.log->size();

    CloudPolicy policy;
    policy.minimumBuild = 50;
    policy.announcement = QStringLiteral("维护");
    publishPolicy(policy);
    EXPECT_EQ(logSince(before), QStringList{}) << "minimum build and announcement are ignored";
    EXPECT_EQ(state->aggregation(), first);

    // The same policy object is extended step by step. Only the disabled sources differ from the
    // last published one, so the rebuild can be put down to them.
    policy.disabledSources = {QStringLiteral("knet")};
    publishPolicy(policy);
    EXPECT_NE(state->aggregation(), first) << "a new disabled source rebuilds the aggregator";
    EXPECT_EQ(scope.read(trainingProvider).aggregation, state->aggregation());
    EXPECT_TRUE(scope.watch(earthquakeProvider)->events.isEmpty());
    EXPECT_TRUE(scope.watch(earthquakeProvider)->tsunami.isEmpty());
    EXPECT_EQ(scope.watch(jmaXmlReportsProvider)->size(), 1) << "JMA XML stays";
    EXPECT_TRUE(logSince(before).contains("localStation.stop")) << "its switch is off";
    EXPECT_FALSE(logSince(before).contains("plugins.setCloudEnabled 1"))
        << "the plugin permission did not change";

    // Now knet and jmaXml are both disabled. The reports survived the first of them and go only
    // when their own source is named.
    policy.disabledSources << QStringLiteral("jmaXml");
    publishPolicy(policy);
    EXPECT_TRUE(scope.watch(jmaXmlReportsProvider)->isEmpty());
}

TEST_F(HomeScreenStateTest, PolicyChangesAndImportsBeforeTheStartUpIsReadyAreLeftToIt) {
    Settings settings;
    settings.localStationEnabled = true;
    writeSettings(settings);
    // The state stays in its DMDATA wait until the clock moves, so the policy and the import below
    // arrive before it is ready.
    HomeScreenState state(scope, home.services());
    AggregationService* const first = state.aggregation();
    CloudPolicy policy;
    policy.disabledSources = {QStringLiteral("knet")};
    policy.disabledFeatures = {QStringLiteral("localStation")};
    publishPolicy(policy);
    CloudPreferencesImport& imports = scope.read(cloudPreferencesImportProvider);
    // The first import comes too early and leaves the tray call to the start-up, one call in all.
    // The second, once ready, brings the count to two.
    imports.setState(1);
    EXPECT_EQ(state.aggregation(), first);

    clock.advance(kDmdataInitMs);
    ASSERT_TRUE(state.ready());
    EXPECT_EQ(state.aggregation(), first) << "not rebuilt by the listener";
    EXPECT_EQ(count("localStation.start"), 0) << "the start-up read the current policy itself";
    EXPECT_EQ(count("localStation.stop"), 1) << "once, by the start-up";
    EXPECT_EQ(count("window.setMinimizeToTray true"), 1) << "the import was not applied";

    imports.setState(2);
    EXPECT_EQ(count("window.setMinimizeToTray true"), 2) << "an import once ready is applied";
    EXPECT_TRUE(testing::eventually([this] { return !settingsFile().isEmpty(); })) << "and saved";
}

TEST_F(HomeScreenStateTest, HypocentreEstimatesReachTheProviderOnlyWhileMounted) {
    auto state = start();
    HypoEstimate estimate;
    estimate.id = QStringLiteral("hyp:live:1:1");
    // Emitted by the fake itself, so the test covers the connection from the service to the
    // provider without any real estimate.
    Q_EMIT home.hypo->estimates(estimate);
    ASSERT_TRUE(scope.watch(hypoProvider)->has_value());
    EXPECT_EQ((*scope.watch(hypoProvider))->id, estimate.id);
    Q_EMIT home.hypo->estimates(std::nullopt);
    EXPECT_FALSE(scope.watch(hypoProvider)->has_value()) << "none clears it";

    // The object lives on until the test ends, so it is dispose(), and not the destructor, that
    // has to cut the connection.
    state->dispose();
    Q_EMIT home.hypo->estimates(estimate);
    EXPECT_FALSE(scope.watch(hypoProvider)->has_value());
}

TEST_F(HomeScreenStateTest, PolicyStopsDrillsAndSwitchesThePlugins) {
    const auto state = start();
    TrainingNotifier& training = scope.read(trainingProvider);
    training.trigger(QStringLiteral("演练"), 10, 35, 139, 6.5);
    ASSERT_TRUE(training.state()->active);

    CloudPolicy policy;
    policy.disabledFeatures = {QStringLiteral("training"), QStringLiteral("plugins")};
    publishPolicy(policy);
    EXPECT_FALSE(training.state()->active);
    EXPECT_FALSE(plugins->cloudEnabled());
    EXPECT_TRUE(home.log->contains("plugins.setCloudEnabled 0"));

    // Counting from here leaves out the plugins.start of the start-up; the one found below can
    // only come from lifting the policy.
    const qsizetype before = home.log->size();
    publishPolicy({});
    EXPECT_TRUE(plugins->cloudEnabled());
    EXPECT_TRUE(logSince(before).contains("plugins.start"));
}

TEST_F(HomeScreenStateTest, PluginStartFailureIsWrittenToTheConsole) {
    scope.read(pluginRuntimeProvider);
    // Has to be set before start(), because the start-up is what starts the plugins. The log
    // capture is opened before it for the same reason.
    plugins->startFailure = QStringLiteral("folder not writable");
    testing::LogCapture log;
    const auto state = start();
    EXPECT_TRUE(
        log.warnings().contains(QStringLiteral("[plugin] start failed: folder not writable")))
        << log.warnings().join(u'\n').toStdString();
}

// Every field the policy can switch off, with the keys that do it: a feature name, or a source
// id after "source:".
struct GatedField {
    const char* name;
    // A pointer to member lets one loop set and read every switch of the table through
    // settings.*field.
    bool Settings::*field;
    std::vector<const char*> keys;
};

// The keys of a row are alternatives, each of which is enough to switch the field off: showKnet
// goes off with the feature "stations" or with the source "knet". One key may also appear in
// several rows, as "stations" does.
const std::vector<GatedField>& gatedFields() {
    static const std::vector<GatedField> fields{
        {"showKnet", &Settings::showKnet, {"stations", "source:knet"}},
        {"showSnet", &Settings::showSnet, {"stations", "source:snet"}},
        {"showSeisjs", &Settings::showSeisjs, {"stations", "source:seisjs"}},
        {"showPalert", &Settings::showPalert, {"stations", "source:palert"}},
        {"showKma", &Settings::showKma, {"stations", "source:kmaStations"}},
        {"showNmefcTsunami", &Settings::showNmefcTsunami, {"tsunami", "source:nmefcTsunami"}},
        {"showJmaTsunami", &Settings::showJmaTsunami, {"tsunami", "source:jmaTsunami"}},
        {"showNoaaTsunami", &Settings::showNoaaTsunami, {"tsunami", "source:noaaTsunami"}},
        {"soundEnabled", &Settings::soundEnabled, {"audio"}},
        {"ttsEnabled", &Settings::ttsEnabled, {"speech"}},
        {"notificationsEnabled", &Settings::notificationsEnabled, {"notifications"}},
        {"backgroundRefreshEnabled", &Settings::backgroundRefreshEnabled, {"backgroundRefresh"}},
        {"eewFullScreenEnabled", &Settings::eewFullScreenEnabled, {"fullScreen"}},
        {"tsunamiFullScreenEnabled", &Settings::tsunamiFullScreenEnabled, {"fullScreen"}},
        {"dmdataEnabled", &Settings::dmdataEnabled, {"dmdata", "source:dmdata"}},
        {"dmdataTakeoverEew", &Settings::dmdataTakeoverEew, {"earthquakes"}},
        {"dmdataTakeoverEarthquake", &Settings::dmdataTakeoverEarthquake, {"earthquakes"}},
        {"dmdataTakeoverTsunami", &Settings::dmdataTakeoverTsunami, {"tsunami"}},
        {"obsEnabled", &Settings::obsEnabled, {"obs"}},
        {"hypoEnabled", &Settings::hypoEnabled, {"hypocenter", "stations"}},
        {"showLocalStationCard",
         &Settings::showLocalStationCard,
         {"stations", "source:localStation", "localStation"}},
        {"localStationEnabled",
         &Settings::localStationEnabled,
         {"stations", "source:localStation", "localStation"}},
        {"showWaveCountdown", &Settings::showWaveCountdown, {"countdown"}},
        {"crashReporting", &Settings::crashReporting, {"crashReporting"}},
    };
    return fields;
}

// Sets only the fields of the table; the others keep their defaults.
Settings everythingOn() {
    Settings settings;
    for (const GatedField& gated : gatedFields()) {
        settings.*gated.field = true;
    }
    return settings;
}

// Builds a policy with exactly one thing disabled. The prefix "source:" is 7 characters long, so
// "source:knet" becomes the source "knet", while "audio" is taken whole as a feature.
CloudPolicy disabling(const QString& key) {
    CloudPolicy policy;
    if (key.startsWith(QLatin1String("source:"))) {
        policy.disabledSources = {key.mid(7)};
    } else {
        policy.disabledFeatures = {key};
    }
    return policy;
}

// The names of the gated fields that are off.
QStringList offFields(const Settings& settings) {
    // Names come out in the order of the table, so an expected list has to be written in that
    // order too.
    QStringList off;
    for (const GatedField& gated : gatedFields()) {
        if (!(settings.*gated.field)) {
            off << QString::fromLatin1(gated.name);
        }
    }
    return off;
}

TEST_F(HomeScreenStateTest, EffectiveSettingsSwitchOffExactlyWhatThePolicyPauses) {
    const auto started = start();
    const HomeScreenState& state = *started;
    const Settings on = everythingOn();
    EXPECT_EQ(offFields(state.effectiveSettings(on)), QStringList{});
    // Guards the table itself: adding or removing a gated field means changing this number as
    // well.
    ASSERT_EQ(gatedFields().size(), 24U);

    // Each key is tried alone with all switches on, so a field that needed two keys at once would
    // fail here.
    for (const GatedField& gated : gatedFields()) {
        for (const char* key : gated.keys) {
            SCOPED_TRACE(std::string(gated.name) + " / " + key);
            publishPolicy(disabling(QString::fromLatin1(key)));
            const Settings effective = state.effectiveSettings(on);
            EXPECT_FALSE(effective.*gated.field);
            EXPECT_EQ(effective.ttsLanguage, on.ttsLanguage) << "ungated fields are copied";
        }
    }

    // The loop shows that the right field goes off; these full lists show that no other gated
    // field does. A feature key reaches a group of fields, a source key such as kmaStations just
    // one.
    publishPolicy(disabling(QStringLiteral("stations")));
    EXPECT_EQ(offFields(state.effectiveSettings(on)),
              (QStringList{"showKnet", "showSnet", "showSeisjs", "showPalert", "showKma",
                           "hypoEnabled", "showLocalStationCard", "localStationEnabled"}));
    publishPolicy(disabling(QStringLiteral("source:kmaStations")));
    EXPECT_EQ(offFields(state.effectiveSettings(on)), QStringList{"showKma"});
    publishPolicy({});
    Settings off = on;
    off.showKnet = false;
    EXPECT_FALSE(state.effectiveSettings(off).showKnet) << "the policy never switches a setting on";
}

TEST_F(HomeScreenStateTest, TheLanStationListensOnlyWhileItsSwitchIsOnAndThePolicyAllows) {
    const auto state = start();
    EXPECT_FALSE(home.localStations.isRunning()) << "off by default";
    EXPECT_EQ(count("localStation.start"), 0);

    state->setLocalStationEnabled(true);
    EXPECT_TRUE(home.localStations.isRunning());
    EXPECT_TRUE(testing::eventually([this] {
        return settingsFile().value(QStringLiteral("localStationEnabled")).toBool();
    })) << "the switch is saved";

    // The policy stops the station but leaves the user's switch on, which is why the empty policy
    // that follows can start it again.
    publishPolicy(disabling(QStringLiteral("localStation")));
    EXPECT_FALSE(home.localStations.isRunning()) << "the policy withdraws it";
    publishPolicy({});
    EXPECT_TRUE(home.localStations.isRunning()) << "and gives it back while the switch is on";

    state->setLocalStationEnabled(false);
    EXPECT_FALSE(home.localStations.isRunning());
    const qsizetype before = home.log->size();
    // Disabling knet is a real change of the policy, so the listener does act. With the user's
    // switch off it must still not start the station.
    publishPolicy(disabling(QStringLiteral("source:knet")));
    EXPECT_FALSE(logSince(before).contains("localStation.start"))
        << "a policy change starts nothing";
}

TEST_F(HomeScreenStateTest, SavesWriteTheUsersOwnValuesWhileDecisionsUseTheEffectiveOnes) {
    const auto state = start();
    // Only audio is disabled. The file must keep soundEnabled as the user set it while the player
    // is off, and speech, which has a key of its own, stays enabled.
    publishPolicy(disabling(QStringLiteral("audio")));
    Settings settings = everythingOn();
    settings.ttsLanguage = QStringLiteral("fr");
    scope.read(settingsProvider).update([&settings](const Settings&) { return settings; });
    state->applySavedSettings();
    clock.advance(1);
    EXPECT_TRUE(testing::eventually([this] { return !settingsFile().isEmpty(); }));
    EXPECT_EQ(settingsFile().value(QStringLiteral("soundEnabled")), QJsonValue(true));
    EXPECT_FALSE(scope.read(audioServiceProvider).get().enabled());
    EXPECT_EQ(state->tts().settings().language, TtsLanguage::zh) << "\"fr\" speaks Chinese";
    EXPECT_TRUE(state->tts().settings().enabled);

    publishPolicy({});
    EXPECT_TRUE(scope.read(audioServiceProvider).get().enabled())
        << "the user's choice comes back with the policy";
}

TEST_F(HomeScreenStateTest, ABurstOfSettingsChangesConfiguresObsOnceWithTheLast) {
    const auto state = start();
    // Lets one full quiet period pass first, so that nothing pending from the start-up falls into
    // the burst.
    clock.advance(HomeScreenState::kObsDebounceMs);
    SettingsNotifier& settings = scope.read(settingsProvider);
    // The changes come at 0, 300 and 600 ms, each before the 800 ms of quiet are over, so each
    // restarts the wait.
    for (int port : {1001, 1002, 1003}) {
        settings.update([port](const Settings& s) {
            Settings next = s;
            next.obsPort = port;
            return next;
        });
        clock.advance(300);
    }
    EXPECT_EQ(state->obs().config().port, 4455) << "nothing before 800 ms of quiet";
    // The loop ended 300 ms after the last change. Another 499 ms make 799, still too early; the 1
    // ms after that completes the 800, and the last port, 1003, is applied.
    clock.advance(HomeScreenState::kObsDebounceMs - 300 - 1);
    EXPECT_EQ(state->obs().config().port, 4455);
    clock.advance(1);
    EXPECT_EQ(state->obs().config().port, 1003);
}

TEST_F(HomeScreenStateTest, TrayQuitSavesTheSettingsBeforeTheHostQuitsEvenAfterSignOut) {
    auto state = start();
    scope.read(settingsProvider).update([](const Settings& s) {
        Settings next = s;
        next.localName = QStringLiteral("札幌");
        return next;
    });
    QString nameWhenQuitArrived;
    // Reads the file at the moment the quit call reaches the host. Looking only at the end could
    // not tell whether the save came before the quit or after it.
    host.onCall = [this, &nameWhenQuitArrived](const QString& method) {
        if (method == QLatin1String(window_channel::kQuit)) {
            nameWhenQuitArrived = settingsFile().value(QStringLiteral("localName")).toString();
        }
    };
    // The state is gone before the tray message is sent, so handling it must not depend on a
    // living home screen.
    state.reset();
    host.send(window_channel::kOnTrayQuit);
    EXPECT_TRUE(testing::eventually([this] { return count("window.quit") == 1; }));
    EXPECT_EQ(nameWhenQuitArrived, QStringLiteral("札幌"));
}

TEST_F(HomeScreenStateTest, FinishingTheWizardHidesItSavesAndRestartsTheLayerTimers) {
    Settings onDisk;
    // With the three displays off no tsunami timer runs, which the zero count after 30 s confirms.
    // setupDone keeps its default, so the wizard shows.
    onDisk.showJmaTsunami = onDisk.showNmefcTsunami = onDisk.showNoaaTsunami = false;
    writeSettings(onDisk);
    const auto state = start();
    ASSERT_TRUE(state->showWizard());
    clock.advance(HomeScreenState::kTsunamiPollMs);
    ASSERT_EQ(count("bulletins.fetchJmaTsunami"), 0);

    Settings finished = onDisk;
    finished.setupDone = true;
    finished.showJmaTsunami = true;
    finished.showKnet = finished.showSeisjs = finished.showPalert = finished.showKma = false;
    finished.minimizeToTray = false;
    state->finishWizard(finished);
    EXPECT_TRUE(testing::eventually([&state] { return !state->showWizard(); }));
    EXPECT_TRUE(scope.watch(settingsProvider)->setupDone);
    EXPECT_TRUE(home.log->contains(QStringLiteral("stationFeed.setEnabled 0")))
        << "the stations are filtered again";
    EXPECT_TRUE(home.log->contains("window.setMinimizeToTray false"));
    EXPECT_TRUE(testing::eventually(
        [this] { return settingsFile().value(QStringLiteral("setupDone")).toBool(); }));

    // The restarted timer needs a full 30 s. A total of one also shows that finishing the wizard
    // does not fetch by itself, which would make it two.
    clock.advance(HomeScreenState::kTsunamiPollMs);
    EXPECT_EQ(count("bulletins.fetchJmaTsunami"), 1);
}

TEST_F(HomeScreenStateTest, AStartUpStepThatThrowsIsLoggedAndShownAndTheRestStillStarts) {
    HomeServices services = home.services();
    // Replaces one step in this test's copy of the services, which is why the state is built
    // directly and not by start().
    services.loadStaticLayers = [] { throw std::runtime_error("layers folder unreadable"); };
    testing::LogCapture log;
    HomeScreenState state(scope, std::move(services));
    clock.advance(kDmdataInitMs);

    ASSERT_TRUE(state.ready());
    EXPECT_TRUE(
        log.warnings().contains(QStringLiteral("[static layers] failed: layers folder unreadable")))
        << log.warnings().join(u'\n').toStdString();
    const AppNotificationList shown = *scope.watch(notificationFeedProvider);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().title, QStringLiteral("启动步骤失败"));
    // The body is the exception's text followed by the name of the step in brackets; the console
    // line puts the name first.
    EXPECT_EQ(shown.front().body, QStringLiteral("layers folder unreadable (static layers)"));
    // These three come after the static layers in the start-up order, so finding them proves that
    // the exception did not end the sequence.
    for (const char* later :
         {"plugins.start", "bulletins.fetchJmaTsunami", "bulletins.fetchJmaReports"}) {
        EXPECT_TRUE(home.log->contains(QString::fromLatin1(later))) << later;
    }
    clock.advance(HomeScreenState::kJmaXmlPollMs);
    EXPECT_EQ(count("bulletins.fetchJmaReports"), 2) << "the polls run on their timers";
}

// The data folder's place is taken by a plain file: nothing can be written below it.
TEST_F(HomeScreenStateTest, EverySaveOfTheSettingsShowsItsFailureAndTheProgramGoesOn) {
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    HomeServices services = home.services();
    services.settingsStore = SettingsService(blocked, store);
    // Parent of the failure dialogs. It is declared before the state, so it is still there when
    // the state and its save function are destroyed.
    QWidget screen;
    HomeScreenState state(scope, std::move(services));
    state.setSettingsSave([&screen](SettingsService settingsStore, Settings settings) {
        return saveOrNotify(screen, std::move(settingsStore), std::move(settings),
                            QStringLiteral("en"));
    });
    clock.advance(kDmdataInitMs);
    ASSERT_TRUE(state.ready());

    // finishWizard() completes only after its failed save has been answered in the dialog, so its
    // task is kept beyond the loop and awaited at the end.
    std::optional<QCoro::Task<void>> wizard;
    // Four different ways into a save; each must end in the same notice and the same console line.
    const struct {
        const char* site;
        std::function<void()> save;
    } sites[] = {
        {"import", [&state] { state.applySavedSettings(); }},
        {"home point",
         [&state] {
             state.onLocationPicked(LatLng{35.0, 139.0});
         }},
        {"map overlay",
         [&state] {
             state.setMapOverlay([](Settings settings) {
                 settings.showNoaaTsunami = !settings.showNoaaTsunami;
                 return settings;
             });
         }},
        {"wizard",
         [&state, &wizard, this] {
             Settings finished = *scope.watch(settingsProvider);
             finished.setupDone = true;
             wizard = state.finishWizard(finished);
         }},
    };
    for (const auto& site : sites) {
        SCOPED_TRACE(site.site);
        // A new capture for each site, so that a warning from an earlier save cannot satisfy this
        // check.
        testing::LogCapture log;
        site.save();
        QDialog* notice = nullptr;
        ASSERT_TRUE(testing::eventually([&] {
            notice = screen.findChild<QDialog*>(QStringLiteral("saveFailureNotice"));
            return notice != nullptr && notice->isVisible();
        }));
        EXPECT_TRUE(std::any_of(
            log.warnings().begin(), log.warnings().end(),
            [](const QString& line) { return line.startsWith(u"settings save failed: "); }))
            << log.warnings().join(u'\n').toStdString();
        notice->findChild<QPushButton*>(QStringLiteral("continue"))->click();
        // Waits until the dialog is really gone from its parent; otherwise the next round could
        // find the old one and take it for its own.
        ASSERT_TRUE(testing::eventually([&] {
            return screen.findChild<QDialog*>(QStringLiteral("saveFailureNotice")) == nullptr;
        }));
    }
    ASSERT_TRUE(wizard && testing::waitUntilReady(*wizard));
    EXPECT_FALSE(state.showWizard()) << "Continue closes the wizard";
    EXPECT_TRUE(scope.watch(settingsProvider)->setupDone) << "the settings hold for the run";
    // Compared with a count taken here, so the check asks only that one more poll runs in the 60 s
    // after the failed saves.
    const qsizetype polls = count("bulletins.fetchJmaReports");
    clock.advance(HomeScreenState::kJmaXmlPollMs);
    EXPECT_EQ(count("bulletins.fetchJmaReports"), polls + 1);
}

}  // namespace
}  // namespace varnek
