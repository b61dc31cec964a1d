#pragma once

#include "plugins/plugin_catalog.h"
#include "plugins/plugin_runtime.h"
#include "plugins/plugin_snapshot.h"
#include "reactive/instance.h"
#include "reactive/provider_scope.h"

namespace varnek {

// Follows the runtime's snapshot: taken anew on each event that can change what the plugins
// publish (data, toggled, removed, reloaded). Readers hear of it only when it differs.
class PluginSnapshotNotifier : public Notifier<PluginSnapshot> {
public:
    explicit PluginSnapshotNotifier(PluginRuntime& runtime);
};

// Follows the runtime's plugins and states. Empty at revision 0 until the runtime's first event
// after it was made, even when plugins are installed; each event then gives a new catalogue with
// the revision one higher.
class PluginCatalogNotifier : public Notifier<PluginCatalog> {
public:
    explicit PluginCatalogNotifier(PluginRuntime& runtime);
};

// The plugin runtime of the scope, made on first read and kept for the scope's life.
extern const Provider<Instance<PluginRuntime>> pluginRuntimeProvider;
extern const Provider<PluginSnapshotNotifier> pluginSnapshotProvider;
extern const Provider<PluginCatalogNotifier> pluginCatalogProvider;

}  // namespace varnek
