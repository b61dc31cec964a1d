#include "state/plugin_runtime_provider.h"

#include "services/unavailable/unavailable_plugin_runtime.h"

namespace varnek {

const Provider<Instance<PluginRuntime>> pluginRuntimeProvider{[](ProviderScope&) {
    return std::make_unique<Instance<PluginRuntime>>(std::make_shared<UnavailablePluginRuntime>());
}};

}  // namespace varnek
