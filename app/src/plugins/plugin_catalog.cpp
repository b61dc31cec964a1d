#include "plugins/plugin_catalog.h"

namespace varnek {

PluginState PluginCatalog::stateOf(const QString& id) const {
    const auto found = states.find(id);
    if (found != states.end()) {
        return *found;
    }
    PluginState fresh;
    fresh.id = id;
    return fresh;
}

const Provider<PluginCatalogNotifier> pluginCatalogProvider{
    [](ProviderScope&) { return std::make_unique<PluginCatalogNotifier>(); }};

}  // namespace varnek
