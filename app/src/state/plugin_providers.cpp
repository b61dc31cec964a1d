/*
 * Turns the plugin runtime's one change signal into two states: a snapshot of what the plugins
 * supply, and a catalogue of the plugins with their states. The snapshot is replaced only for
 * certain kinds of event and only when its content differs, the catalogue on every event. Both
 * notifiers take the runtime from the same provider, so they follow the same instance.
 */
#include "state/plugin_providers.h"

#include <QSslConfiguration>

#include "config/data_dir.h"
#include "plugins/runtime/local_plugin_runtime.h"
#include "state/clock_provider.h"

namespace varnek {

namespace {

bool changesSnapshot(PluginRuntimeEventKind kind) {
    // Without a default branch the compiler can warn when a new kind is not sorted here; the final
    // return covers values outside the enumeration.
    switch (kind) {
        case PluginRuntimeEventKind::data:
        case PluginRuntimeEventKind::toggled:
        case PluginRuntimeEventKind::removed:
        case PluginRuntimeEventKind::reloaded:
            return true;
        case PluginRuntimeEventKind::discovered:
        case PluginRuntimeEventKind::installed:
        case PluginRuntimeEventKind::configChanged:
        case PluginRuntimeEventKind::error:
            return false;
    }
    return false;
}

}  // namespace

PluginSnapshotNotifier::PluginSnapshotNotifier(PluginRuntime& runtime)
    : Notifier(runtime.sharedSnapshot()) {
    connect(&runtime, &PluginRuntime::changes, this,
            [this, &runtime](const PluginRuntimeEvent& event) {
                if (!changesSnapshot(event.kind)) {
                    return;
                }
                std::shared_ptr<const PluginSnapshot> next = runtime.sharedSnapshot();
                // The runtime builds a new snapshot on every change, equal or not: the map and
                // the pages redraw only for one that shows something else.
                if (*next == *state()) {
                    return;
                }
                setState(std::move(next));
            });
}

PluginCatalogNotifier::PluginCatalogNotifier(PluginRuntime& runtime)
    : Notifier(std::make_shared<const PluginCatalog>()) {
    connect(&runtime, &PluginRuntime::changes, this, [this, &runtime](const PluginRuntimeEvent&) {
        // Nothing is compared here: each event, errors included, takes the lists afresh and raises
        // the revision by one, so successive catalogues differ even when the plugins do not. Until
        // the first event the catalogue stays empty.
        setState(PluginCatalog{
            .plugins = runtime.plugins(),
            .states = runtime.states(),
            .revision = state()->revision + 1,
        });
    });
}

const Provider<Instance<PluginRuntime>> pluginRuntimeProvider{[](ProviderScope& scope) {
    Clock& clock = scope.read(clockProvider).get();
    auto runtime = std::make_shared<LocalPluginRuntime>(
        [] { return DataDir::join(DataDir::writable(), QStringLiteral("plugins")); }, clock,
        // The system's trust only: a plugin's server is verified like any other.
        QSslConfiguration::defaultConfiguration());
    return std::make_unique<Instance<PluginRuntime>>(std::move(runtime));
}};

const Provider<PluginSnapshotNotifier> pluginSnapshotProvider{[](ProviderScope& scope) {
    return std::make_unique<PluginSnapshotNotifier>(scope.read(pluginRuntimeProvider).get());
}};

const Provider<PluginCatalogNotifier> pluginCatalogProvider{[](ProviderScope& scope) {
    return std::make_unique<PluginCatalogNotifier>(scope.read(pluginRuntimeProvider).get());
}};

}  // namespace varnek
