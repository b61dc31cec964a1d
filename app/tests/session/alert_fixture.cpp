/*
 * Sets up a home screen for alert tests, with the outside services replaced by fakes and
 * recorders. The constructor puts the replacements into the provider scope, start() saves the
 * settings and creates the screen state on top of them, and the other methods push events or
 * changes in and read back what was spoken or done to the window. A test must call start() before
 * it ingests an event, because the state does not exist until then. The fixture's clock drives the
 * audio service and the sample warnings alike.
 */
#include "alert_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include "clock/iso_time.h"
#include "config/settings_service.h"
#include "map/geodata_providers.h"
#include "map/static_layers.h"
#include "services/aggregation/aggregation_service.h"
#include "services/sound/audio_service.h"
#include "services/tts/tts_service.h"
#include "services/unavailable/unavailable_dmdata_gateway.h"
#include "state/audio_service_provider.h"
#include "state/plugin_providers.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "support/eventually.h"
#include "support/samples/sample_eew.h"
#include "support/samples/test_sounds.h"
#include "support/scope_clock.h"
#include "support/task_wait.h"

namespace varnek::testing {

// The overrides go in before start() builds the state that uses the scope. Several factories
// capture this, so they must not run after the fixture is gone.
AlertFixture::AlertFixture() {
    // The same folder is handed to the audio service below as its shipped sounds.
    EXPECT_TRUE(writeShippedSounds(QDir(dir.path()).filePath(QStringLiteral("shipped"))));
    useClock(scope, clock);
    scope.overrideWith(cloudAccountProvider,
                       [](ProviderScope&) { return std::make_unique<FakeAccount>(); });
    scope.overrideWith(dmdataControllerProvider, [this](ProviderScope&) {
        return std::make_unique<DmdataController>(
            [this](DmdataGateway::FeedCallback feed, DmdataGateway::StatusCallback onStatus) {
                // The gateway never connects, but its feed callback is kept, so a test can deliver
                // messages by hand. deliverDmdata is empty until the controller asks for its
                // gateway.
                deliverDmdata = std::move(feed);
                return std::make_unique<UnavailableDmdataGateway>(std::move(onStatus));
            });
    });
    scope.overrideWith(pluginRuntimeProvider, [this](ProviderScope&) {
        return std::make_unique<Instance<PluginRuntime>>(
            std::make_shared<RecordingPluginRuntime>(home.log));
    });
    scope.overrideWith(audioServiceProvider, [this](ProviderScope&) {
        auto recording = std::make_unique<RecordingSoundOutput>();
        // The pointer is taken before ownership moves to the audio service. It is unset until this
        // provider is built and is valid as long as the service keeps the output.
        output = recording.get();
        const QDir root(dir.path());
        return std::make_unique<Instance<AudioService>>(std::make_shared<AudioService>(
            clock, std::move(recording),
            SoundFolders{root.filePath(QStringLiteral("shipped")),
                         root.filePath(QStringLiteral("replacements")),
                         root.filePath(QStringLiteral("cache"))}));
    });
    // The test's own forecast, so what one test loaded is never what the next one speaks with.
    scope.overrideWith(adminIntensityForecastProvider, [this](ProviderScope&) {
        // shippedForecast is looked at when the provider is built, so a test must set it before
        // the forecast is first read. Otherwise the loader returns empty sources.
        AdminIntensityForecast::Loader loader =
            shippedForecast
                ? shippedForecastSources(StaticLayers::instance())
                : []() -> QCoro::Task<AdminForecastSources> { co_return AdminForecastSources{}; };
        return std::make_unique<Instance<AdminIntensityForecast>>(
            std::make_shared<AdminIntensityForecast>(std::move(loader)));
    });
    // start() waits until the speech side lists a voice, so with no voice here it would run into
    // its timeout.
    speech.voices = {{QStringLiteral("Mei"), QStringLiteral("zh-CN")}};
}

AdminIntensityForecast& AlertFixture::regionalForecast() {
    return scope.read(adminIntensityForecastProvider).get();
}

AlertFixture::~AlertFixture() {
    // The state is null when a test never called start().
    if (state) {
        state->dispose();
    }
}

Settings AlertFixture::defaultSettings() {
    Settings settings;
    settings.setupDone = true;
    settings.ttsEnabled = true;
    return settings;
}

// The save must finish before the state is created, or the screen could begin with other settings.
// An ASSERT leaves this method alone, so the calling test runs on after a failure.
void AlertFixture::start(Settings settings) {
    auto saved = SettingsService(dir.path(), store).save(settings);
    ASSERT_TRUE(waitUntilReady(saved));
    HomeServices services = home.services();
    services.makeSpeechEngine = speech.factory();
    state = std::make_unique<HomeScreenState>(scope, std::move(services));
    ASSERT_TRUE(testing::eventually([this] { return state->ready(); }));
    // Being ready does not mean the voices have been listed, so they are waited for separately.
    ASSERT_TRUE(testing::eventually([this] { return !state->tts().voices().isEmpty(); }));
}

// Replaces the whole cloud state, not just its policy.
void AlertFixture::publishPolicy(const CloudPolicy& policy) {
    scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
}

// Changes settings while the screen runs. The callback edits a copy, and the copy then replaces
// the current value.
void AlertFixture::changeSettings(const std::function<void(Settings&)>& change) {
    scope.read(settingsProvider).update([&change](const Settings& current) {
        Settings next = current;
        change(next);
        return next;
    });
}

// Sets the arbiter's flags directly, with no gateway involved, so that the three kinds of event
// count as contracted.
void AlertFixture::takeOverByDmdata() {
    DmdataArbiter& arbiter = scope.read(dmdataControllerProvider).arbiter();
    arbiter.enabled = true;
    arbiter.bound = true;
    arbiter.contracted.eew = true;
    arbiter.contracted.earthquake = true;
    arbiter.contracted.tsunami = true;
}

// Both times come from the fixture's clock, ten seconds ago and now. A second report made after
// the clock has moved therefore carries a later first time too, unless the test allows for it.
EarthquakeEvent AlertFixture::eew(const QString& id, qint64 reportNum) const {
    return SampleEew(id, iso_time::format(clock.nowMs() - 10'000), iso_time::format(clock.nowMs()))
        .magnitude(4.6)
        .shindo(QStringLiteral("3"), 3.2)
        .report(reportNum)
        .forecast();
}

// Goes straight to the aggregation, past the controller and its arbiter flags. Needs a started
// state.
void AlertFixture::ingest(const EarthquakeEvent& event) {
    state->aggregation()->ingestDmdataEew(event);
}

// Handling one event may post another, so the queue is run three times. Longer chains need a wait
// on a condition, as in spokenBecomes().
void AlertFixture::settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// The first settle lets pending work reach the speech engine, and the last one handles what
// draining it has posted.
void AlertFixture::settleSpeech() const {
    settle();
    speech.drain();
    settle();
}

// The whole list must match in order; one text too many also gives false once the time is up.
bool AlertFixture::spokenBecomes(const QStringList& texts) const {
    return QTest::qWaitFor([&] { return speech.spokenTexts() == texts; }, testing::kEventuallyMs);
}

// The plugin runtime writes to this same log, so entries are picked by their prefix. The
// minimize-to-tray setting is left out, and the order is kept.
QStringList AlertFixture::windowCalls() const {
    QStringList calls;
    for (const QString& entry : *home.log) {
        if (entry.startsWith(QStringLiteral("window.")) &&
            !entry.startsWith(QStringLiteral("window.setMinimizeToTray"))) {
            calls.append(entry);
        }
    }
    return calls;
}

}  // namespace varnek::testing
