/*
 * Builds a home screen controller for a benchmark by overriding providers in a scope, saving a
 * finished set-up through the fake store and then creating the state from that scope. The
 * constructor blocks at each asynchronous step with a time limit. Sounds and settings live under
 * one temporary folder.
 */
#include "support/bench_home.h"

#include <QDir>
#include <QTest>

#include <cstdlib>

#include "config/settings_service.h"
#include "platform/audio/sound_output.h"
#include "services/sound/audio_service.h"
#include "state/audio_service_provider.h"
#include "state/plugin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/dmdata_controller.h"
#include "support/fakes/no_dmdata.h"
#include "support/samples/test_sounds.h"
#include "support/scope_clock.h"

namespace varnek::bench {
namespace {

constexpr int kSaveWaitMs = 10'000;
constexpr int kReadyWaitMs = 30'000;

}  // namespace

BenchHome::BenchHome(Clock& clock, AccountFactory account, OutputFactory output,
                     DmdataGateway::Factory dmdata, const SetUp& setUp)
    : window(clock, channels) {
    const QDir root(dir.path());
    if (!testing::writeShippedSounds(root.filePath(QStringLiteral("shipped")))) {
        std::abort();
    }
    testing::useClock(scope, clock);
    scope.overrideWith(cloudAccountProvider,
                       [account = std::move(account)](ProviderScope&) { return account(); });
    // Both branches override the DMDATA provider. The factory is copied out of the lambda, not
    // moved, so the provider can build more than once.
    if (dmdata) {
        scope.overrideWith(dmdataControllerProvider, [dmdata = std::move(dmdata)](ProviderScope&) {
            return std::make_unique<DmdataController>(dmdata);
        });
    } else {
        testing::useNoDmdata(scope);
    }
    scope.overrideWith(pluginRuntimeProvider, [this](ProviderScope&) {
        return std::make_unique<Instance<PluginRuntime>>(
            std::make_shared<testing::RecordingPluginRuntime>(home.log));
    });
    // root is captured by value because the lambda outlives this constructor's locals; clock is
    // held by reference.
    scope.overrideWith(
        audioServiceProvider, [&clock, root, output = std::move(output)](ProviderScope&) {
            return std::make_unique<Instance<AudioService>>(std::make_shared<AudioService>(
                clock, output(),
                SoundFolders{root.filePath(QStringLiteral("shipped")),
                             root.filePath(QStringLiteral("replacements")),
                             root.filePath(QStringLiteral("cache"))}));
        });
    Settings settings;
    settings.setupDone = true;
    if (setUp) {
        // Runs after setupDone is set, so a benchmark can override that too.
        setUp(settings);
    }
    auto saved = SettingsService(dir.path(), store).save(settings);
    // qWaitFor keeps processing events while it polls, and the settings must be stored before the
    // controller below starts.
    if (!QTest::qWaitFor([&saved] { return saved.isReady(); }, kSaveWaitMs)) {
        std::abort();
    }
    state = std::make_unique<HomeScreenState>(scope, home.services());
    if (!QTest::qWaitFor([this] { return state->ready(); }, kReadyWaitMs)) {
        std::abort();
    }
}

BenchHome::~BenchHome() {
    // Runs while the scope, fakes and window that the state was built on still exist.
    state->dispose();
}

}  // namespace varnek::bench
