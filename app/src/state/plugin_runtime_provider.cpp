#include "state/plugin_runtime_provider.h"

#include <QSslConfiguration>

#include "config/data_dir.h"
#include "plugins/runtime/local_plugin_runtime.h"
#include "state/clock_provider.h"

namespace varnek {

const Provider<Instance<PluginRuntime>> pluginRuntimeProvider{[](ProviderScope& scope) {
    Clock& clock = scope.read(clockProvider).get();
    auto runtime = std::make_shared<LocalPluginRuntime>(
        [] { return DataDir::join(DataDir::writable(), QStringLiteral("plugins")); }, clock,
        // The system's trust only: a plugin's server is verified like any other.
        QSslConfiguration::defaultConfiguration());
    return std::make_unique<Instance<PluginRuntime>>(std::move(runtime));
}};

}  // namespace varnek
