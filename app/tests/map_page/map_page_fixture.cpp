/*
 * Sets up a HomeScreenState on a provider scope whose clock, cloud account, plugin runtime and
 * city list are replaced, and opens a MapPage on it when a test asks for one. The constructor puts
 * the overrides in place before it builds the state, then waits for ready(). Tests publish their
 * input through the helpers, which write straight to the providers in the scope.
 */
#include "map_page/map_page_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include "map/layers/cities/city_catalog_provider.h"
#include "models/station.h"
#include "session/home_screen_state.h"
#include "state/plugin_providers.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "support/eventually.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/fakes/no_dmdata.h"
#include "support/scope_clock.h"
#include "ui/map_page/map_page.h"

namespace varnek::testing {

MapPageTest::MapPageTest() {
    useClock(scope, clock);
    scope.overrideWith(cloudAccountProvider,
                       [](ProviderScope&) { return std::make_unique<FakeAccount>(); });
    useNoDmdata(scope);
    scope.overrideWith(pluginRuntimeProvider, [this](ProviderScope&) {
        return std::make_unique<Instance<PluginRuntime>>(
            std::make_shared<RecordingPluginRuntime>(fakes.log));
    });
    // Starts loading, as the shipped list does; tests publish a list when they need one.
    scope.overrideWith(cityCatalogProvider, [](ProviderScope&) {
        // An AsyncValue with neither value nor error stands for a list that is still loading.
        return std::make_unique<CityCatalogNotifier>(
            std::make_shared<const AsyncValue<CityCatalog>>());
    });
    scope.read(cloudProvider).setState(CloudState{{}, true, true, false});
    state = std::make_unique<HomeScreenState>(scope, fakes.services());
    // The start-up publishes the settings file's record: later edits must come after it.
    EXPECT_TRUE(testing::eventually([this] { return state->ready(); }));
}

MapPageTest::~MapPageTest() {
    // The page is a child of host and was given *state by reference, so it has to go before the
    // state is disposed of.
    host.reset();
    if (state) {
        state->dispose();
    }
}

MapPage& MapPageTest::openPage(QSize size) {
    host = std::make_unique<QWidget>();
    host->resize(size);
    // host owns the page. A second call replaces host and with it the earlier page, so references
    // returned before are then dead.
    page = new MapPage(
        scope, *state, [this] { ++localPageOpens; }, host.get());
    page->setGeometry(QRect(QPoint(), size));
    host->show();
    QCoreApplication::processEvents();
    return *page;
}

void MapPageTest::updateSettings(const std::function<void(Settings&)>& change) {
    scope.read(settingsProvider).update([&change](const Settings& current) {
        Settings next = current;
        change(next);
        return next;
    });
}

void MapPageTest::publishPolicy(const CloudPolicy& policy) {
    scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
}

void MapPageTest::setStations(const QList<Station>& stations) {
    scope.read(earthquakeProvider).setStations(stations);
}

const Settings& MapPageTest::settings() {
    return *scope.read(settingsProvider).state();
}

QJsonObject MapPageTest::settingsFileOnce(const QString& key, const QJsonValue& value) {
    const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
    QJsonObject content;
    // Opens the file anew on every try. A missing file, or one cut off mid-write, whose JSON
    // parses to an empty object, counts as not ready yet. On timeout the caller gets an empty
    // object.
    const bool written = QTest::qWaitFor(
        [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                return false;
            }
            content = QJsonDocument::fromJson(file.readAll()).object();
            return content.value(key) == value;
        },
        testing::kEventuallyMs);
    return written ? content : QJsonObject{};
}

Station rankedStation(const QString& id, double shindo) {
    // Position, kind and pga are the same for every call, so stations differ in id and shindo
    // alone.
    return Station{.id = id,
                   .name = id,
                   .lat = 35.0,
                   .lon = 139.0,
                   .kind = QStringLiteral("knet"),
                   .pga = 12.0,
                   .shindo = shindo};
}

}  // namespace varnek::testing
