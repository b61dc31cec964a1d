/*
 * Answers state lookups and counts from the plugin list and the state map, which need not hold the
 * same ids.
 */
#include "plugins/plugin_catalog.h"

#include <algorithm>

namespace varnek {

PluginState PluginCatalog::stateOf(const QString& id) const {
    if (std::optional<PluginState> state = states.valueAt(id)) {
        return *state;
    }
    // The default is returned by value and not added to the map.
    PluginState fresh;
    fresh.id = id;
    return fresh;
}

qsizetype PluginCatalog::enabledCount() const {
    return std::count_if(plugins.cbegin(), plugins.cend(), [this](const InstalledPlugin& plugin) {
        // A plugin without a state gets the default, which is off, so it is not counted.
        return stateOf(plugin.manifest.id).enabled;
    });
}

qsizetype PluginCatalog::errorCount() const {
    return std::count_if(states.values.cbegin(), states.values.cend(),
                         [](const PluginState& state) {
                             return state.enabled && state.health == PluginHealth::error;
                         });
}

}  // namespace varnek
