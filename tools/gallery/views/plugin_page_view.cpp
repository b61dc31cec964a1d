// The plugin page with four plugins (running, in error, switched off, waiting for its first
// poll, the first two opened) and the cards and metrics they publish, one with a sparkline; the
// page with no plugin installed; and the consent dialog of a package that runs a program, raises
// alerts and reads an environment variable.

#include <QSize>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "dialog_shot.h"
#include "gallery_registry.h"
#include "reactive/provider_scope.h"
#include "state/plugin_providers.h"
#include "support/fakes/home_fakes.h"
#include "ui/pages/plugin_page.h"
#include "ui/plugins/plugin_dialogs.h"
#include "ui/plugins/plugin_tile.h"

namespace varnek::gallery {
namespace {

// Builds sample plugin data in memory and registers three views on it: the plugin page filled, the
// same page empty, and the consent dialog. Manifests are written as JSON and go through
// PluginManifest::fromJson, while run states, metrics and cards are filled in directly. The filled
// page gets them through the providers of a scope that its holder owns, and these are set before
// the page is built. The consent dialog needs no scope: it parses a manifest of its own and is
// shown through a coroutine.
InstalledPlugin galleryPlugin(const char* manifest) {
    InstalledPlugin installed;
    installed.manifest = PluginManifest::fromJson(nlohmann::ordered_json::parse(manifest));
    return installed;
}

PluginCatalog samplePluginCatalog() {
    PluginCatalog catalog;
    // The order counts: the page holder opens the first two tiles it finds, which are meant to be
    // the running plugin and the one in error. The ids are repeated by hand in the states and the
    // snapshot below, so a renamed id has to change there too. A slip in the JSON makes parse
    // throw when the view is built.
    catalog.plugins = {
        galleryPlugin(R"({"schema": 1, "id": "quakewatch", "name": "QuakeWatch", "version": "1.4.0",
            "description": "Felt reports and shaking metrics from the QuakeWatch community network.",
            "capabilities": ["events", "overlay", "cards", "metrics"],
            "permissions": {"hosts": ["api.quakewatch.example"], "overlay": true},
            "transport": {"type": "http", "url": "https://api.quakewatch.example/v1/feed"},
            "settings": [
                {"key": "region", "label": "Region", "type": "select",
                 "options": ["Japan", "Taiwan", "World"], "default": "Japan"},
                {"key": "minMagnitude", "label": "Minimum magnitude", "type": "number",
                 "default": 3, "description": "Smaller events are left out."},
                {"key": "felt", "label": "Felt reports", "type": "toggle", "default": true}]})"),
        galleryPlugin(
            R"({"schema": 1, "id": "tide-gauge", "name": "Tide gauges", "version": "0.9.2",
            "capabilities": ["stations", "metrics"],
            "permissions": {"process": true},
            "transport": {"type": "process", "command": "tide-reader", "args": ["--port", "COM3"]}})"),
        galleryPlugin(
            R"({"schema": 1, "id": "volcano-cams", "name": "Volcano cameras", "version": "2.0.0",
            "capabilities": ["cards"], "permissions": {"hosts": ["cams.example.jp"]},
            "transport": {"type": "websocket", "url": "wss://cams.example.jp/live"}})"),
        galleryPlugin(
            R"({"schema": 1, "id": "local-log", "name": "Local seismograph log", "version": "1.0.0",
            "capabilities": ["events"],
            "transport": {"type": "file", "file": "events.json", "intervalSeconds": 30}})"),
    };
    // Designated initializers must follow the order in which the struct declares its fields, so a
    // new field can't simply be added at the end.
    PluginState ok{.id = QStringLiteral("quakewatch"),
                   .enabled = true,
                   .health = PluginHealth::ok,
                   .message = QStringLiteral("14 条数据"),
                   .fetchCount = 212};
    // Ten log lines, of which i = 4 and i = 8 are warnings and the other eight are plain
    // information. The 14 items in each line agree with the count in the status message above.
    for (int i = 1; i <= 10; ++i) {
        ok.logs.append({i % 4 == 0 ? PluginLogLevel::warning : PluginLogLevel::info,
                        QStringLiteral("poll %1: 14 items in 180 ms").arg(i)});
    }
    PluginState error{.id = QStringLiteral("tide-gauge"),
                      .enabled = true,
                      .health = PluginHealth::error,
                      .lastError = QStringLiteral("the program ended with exit code 2"),
                      .message = QStringLiteral("子进程已退出"),
                      .errorCount = 3};
    PluginState idle{.id = QStringLiteral("local-log"),
                     .enabled = true,
                     .health = PluginHealth::idle,
                     .message = QStringLiteral("等待首次刷新")};
    // Each state is filed under its own id, so key and content can't disagree. Only three of the
    // four plugins get one: volcano-cams has no entry, and that is what sets the switched-off
    // plugin apart from local-log, which is enabled but idle.
    catalog.states.insert(ok.id, ok);
    catalog.states.insert(error.id, error);
    catalog.states.insert(idle.id, idle);
    catalog.revision = 7;
    return catalog;
}

PluginSnapshot samplePluginSnapshot() {
    PluginSnapshot snapshot;
    // The last history point equals the value (38), so the end of the curve agrees with the number
    // shown. The other metric sets no history and so has nothing to draw a curve from.
    PluginMetricData rate{.id = QStringLiteral("rate"),
                          .label = QStringLiteral("Felt reports / h"),
                          .value = 38,
                          .history = {12, 15, 14, 22, 31, 27, 38},
                          .color = 0xFFFF9800u};
    PluginMetricData pga{.id = QStringLiteral("pga"),
                         .label = QStringLiteral("Peak PGA"),
                         .value = 4.6,
                         .unit = QStringLiteral("gal")};
    // Each item carries the id and name of its plugin beside the data. Both must match the
    // quakewatch manifest in the catalog, as nothing here derives one from the other.
    snapshot.metrics = {{.pluginId = QStringLiteral("quakewatch"),
                         .pluginName = QStringLiteral("QuakeWatch"),
                         .item = rate},
                        {.pluginId = QStringLiteral("quakewatch"),
                         .pluginName = QStringLiteral("QuakeWatch"),
                         .item = pga}};
    PluginCardData card{.id = QStringLiteral("latest"),
                        .title = QStringLiteral("Latest felt report"),
                        .subtitle = QStringLiteral("Sendai, 2 min ago"),
                        .body = QStringLiteral("Light shaking, lasted about 10 seconds."),
                        .rows = {{QStringLiteral("Reports"), QStringLiteral("126")},
                                 {QStringLiteral("Strongest"), QStringLiteral("Shindo 3")}},
                        .url = QStringLiteral("https://quakewatch.example/r/8812")};
    snapshot.cards = {{.pluginId = QStringLiteral("quakewatch"),
                       .pluginName = QStringLiteral("QuakeWatch"),
                       .item = card}};
    return snapshot;
}

// Owns the scope whose providers the page shows, so both go together. The runtime only
// records what it is asked; the providers hold the sample values.
class PluginPageHolder : public QWidget {
public:
    explicit PluginPageHolder(bool withPlugins) {
        // Has to come before the page is built on this scope, so that the page finds the recording
        // runtime and not the regular one. No plugin program is started and no feed is fetched for
        // the picture.
        m_scope.overrideWith(pluginRuntimeProvider, [](ProviderScope&) {
            return std::make_unique<Instance<PluginRuntime>>(
                std::make_shared<testing::RecordingPluginRuntime>(std::make_shared<QStringList>()));
        });
        // Without plugins neither provider is touched, so the page shows what they hold from the
        // start. With plugins both are set before the page exists, and its tiles can be looked up
        // right after construction.
        if (withPlugins) {
            m_scope.read(pluginCatalogProvider).setState(samplePluginCatalog());
            m_scope.read(pluginSnapshotProvider).setState(samplePluginSnapshot());
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* page = new PluginPage(
            m_scope, [] {}, {}, this);
        column->addWidget(page);
        // The search goes through all descendants, so it doesn't depend on how deep the page nests
        // its tiles. mid(0, 2) yields at most two: with four tiles the first two are opened, and
        // with none the loop does nothing.
        const QList<PluginTile*> tiles = page->findChildren<PluginTile*>();
        for (PluginTile* tile : tiles.mid(0, 2)) {
            tile->setExpanded(true);
        }
    }

private:
    ProviderScope m_scope;
};

const GalleryRegistration kPluginPageRegistration{
    QStringLiteral("plugin_page"), QSize(720, 1300),
    [](const GalleryContext&) { return std::make_unique<PluginPageHolder>(true); }};

const GalleryRegistration kEmptyPluginPageRegistration{
    QStringLiteral("plugin_page_empty"), QSize(720, 560),
    [](const GalleryContext&) { return std::make_unique<PluginPageHolder>(false); }};

// The coroutine keeps only a reference to the owner, which must therefore outlive the open dialog.
// The manifest is a local in the coroutine's frame and so stays alive while askConsent is awaited.
QCoro::Task<void> consentShown(QWidget& owner) {
    const PluginManifest manifest = PluginManifest::fromJson(nlohmann::ordered_json::parse(
        R"({"schema": 1, "id": "tide-gauge", "name": "Tide gauges", "version": "0.9.2",
            "capabilities": ["stations", "metrics"],
            "permissions": {"process": true, "alerts": true, "hosts": ["tides.example.jp"]},
            "transport": {"type": "process", "command": "./tide-reader",
                          "args": ["--port", "/dev/ttyUSB0", "--token", "${env.TIDE_TOKEN}"]}})"));
    co_await plugin_dialogs::askConsent(owner, manifest);
}

// The function itself is passed on, not its result: the dialog is only asked for once DialogShot
// calls it with an owner.
const GalleryRegistration kPluginConsentRegistration{
    QStringLiteral("plugin_consent_dialog"), QSize(0, 0),
    [](const GalleryContext&) { return std::make_unique<DialogShot>(consentShown); }};

}  // namespace
}  // namespace varnek::gallery
