#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <nlohmann/json.hpp>

namespace varnek {

class Clock;
class LocalPluginRuntime;
class ProviderScope;

// The "plugins" block of a scenario: [{"manifest": {...}, "data": {...}}...], each a folder
// plugin whose transport reads data.json. They run in the real plugin runtime over a temporary
// root, each switched on, so the map shows what they publish.
class ScenarioPlugins {
public:
    // Writes the plugins and makes the scope's runtime the one over their root; before the
    // scope's runtime is first read.
    ScenarioPlugins(const nlohmann::json& plugins, ProviderScope& scope, Clock& clock);
    ~ScenarioPlugins();

    // Starts the runtime and switches every plugin on; false (said on stderr) when that does
    // not end within timeoutMs.
    bool run(int timeoutMs);

private:
    QTemporaryDir m_root;
    QStringList m_ids;
    std::shared_ptr<LocalPluginRuntime> m_runtime;
};

}  // namespace varnek
