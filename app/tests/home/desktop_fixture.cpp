/*
 * Sets up a real home screen over a provider scope whose account, plugin runtime and sound output
 * are fakes, and gives tests the means to steer it. The constructor installs the overrides before
 * anything is read from the scope. open() then saves the settings, builds the screen inside a page
 * stack and waits until it is ready. Helpers that push state go through the scope, while
 * barAction() looks into the window and therefore needs open() first.
 */
#include "desktop_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include "platform/audio/sound_output.h"
#include "services/sound/audio_service.h"
#include "session/home_screen_state.h"
#include "state/audio_service_provider.h"
#include "state/plugin_providers.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/view_providers.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/no_dmdata.h"
#include "support/scope_clock.h"
#include "support/task_wait.h"
#include "ui/home/home_screen.h"
#include "ui/layout/page_stack.h"
#include "ui/top_bar/desktop_top_bar.h"

namespace varnek::testing {

namespace {

// Lets the real AudioService run without a sound device; nothing ever counts as playing.
class MutedOutput final : public SoundOutput {
public:
    void preload(const QString&) override {}
    void start(const QString&, bool) override {}
    void stop() override {}
    bool isPlaying() const override { return false; }
};

}  // namespace

DesktopFixture::DesktopFixture() {
    useClock(scope, clock);
    scope.overrideWith(cloudAccountProvider,
                       [](ProviderScope&) { return std::make_unique<FakeAccount>(); });
    useNoDmdata(scope);
    // The factories run later and capture this. The scope is declared after the clock, folder and
    // fakes they use, so it is destroyed before them.
    scope.overrideWith(pluginRuntimeProvider, [this](ProviderScope&) {
        return std::make_unique<Instance<PluginRuntime>>(
            std::make_shared<RecordingPluginRuntime>(fakes.log));
    });
    scope.overrideWith(audioServiceProvider, [this](ProviderScope&) {
        return std::make_unique<Instance<AudioService>>(
            std::make_shared<AudioService>(clock, std::make_unique<MutedOutput>(),
                                           SoundFolders{dir.path(), dir.path(), dir.path()}));
    });
    // The cast holds because the override above creates a FakeAccount. The scope keeps ownership;
    // this pointer only lets tests control the account.
    account = static_cast<FakeAccount*>(&scope.read(cloudAccountProvider));
}

DesktopFixture::~DesktopFixture() {
    // The screen uses the scope and the fakes, so it goes first; home dangles from here on. The
    // destructor is defined here because the header only forward-declares PageStack.
    stack.reset();
}

Settings DesktopFixture::doneSettings() {
    Settings settings;
    settings.setupDone = true;
    return settings;
}

HomeScreen& DesktopFixture::open(int width, int height, Settings settings) {
    // Written to the same folder and store the fakes were given, and finished before the screen
    // exists, so that its start-up finds these settings.
    auto saved = SettingsService(dir.path(), store).save(settings);
    EXPECT_TRUE(waitUntilReady(saved));
    auto made = std::make_unique<HomeScreen>(scope, fakes.services());
    // Taken before the move: the stack becomes the owner, but the object stays at its address.
    home = made.get();
    stack = std::make_unique<PageStack>(std::move(made));
    stack->resize(width, height);
    stack->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
    // A visible window is not enough, as the controller finishes starting later.
    EXPECT_TRUE(testing::eventually([this] { return home->state().ready(); }));
    return *home;
}

void DesktopFixture::publishPolicy(const CloudPolicy& policy) {
    scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
}

CloudPolicy DesktopFixture::policyWithout(std::initializer_list<const char*> features) {
    CloudPolicy policy;
    for (const char* feature : features) {
        policy.disabledFeatures.insert(QString::fromLatin1(feature));
    }
    return policy;
}

void DesktopFixture::showActive(const QList<EarthquakeEvent>& active) {
    EarthquakeNotifier& earthquakes = scope.read(earthquakeProvider);
    // The current events are passed back unchanged, so only the active list is replaced.
    earthquakes.update(earthquakes.state()->events, active);
}

void DesktopFixture::selectStored(int page) {
    scope.read(panelProvider).setState(page);
}

// Reads from disk, so it shows what has been saved and not what is in memory. A file that cannot
// be opened or parsed gives an empty object.
QJsonObject DesktopFixture::settingsFile() const {
    QFile file(QDir(dir.path()).filePath(QStringLiteral("settings.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

QWidget* DesktopFixture::barAction(const char* name) const {
    return home->topBar().findChild<QWidget*>(QString::fromLatin1(name));
}

// Tests choose only id and position; the rest is a constant JMA warning, so two such events differ
// in nothing else.
EarthquakeEvent DesktopFixture::warning(const QString& id, double latitude, double longitude) {
    EarthquakeEvent event;
    event.id = id;
    event.isEew = true;
    event.kind = QStringLiteral("警報");
    event.source = QStringLiteral("JMA");
    event.latitude = latitude;
    event.longitude = longitude;
    event.magnitude = 6.8;
    event.maxShindo = QStringLiteral("5+");
    event.hypoCenter = QStringLiteral("石川県能登地方");
    event.reportNum = 3;
    return event;
}

}  // namespace varnek::testing
