/*
 * Defines the provider whose factory creates a default-constructed PluginSnapshotNotifier, without
 * using the scope.
 */
#include "plugins/plugin_snapshot.h"

namespace varnek {

const Provider<PluginSnapshotNotifier> pluginSnapshotProvider{
    [](ProviderScope&) { return std::make_unique<PluginSnapshotNotifier>(); }};

}  // namespace varnek
