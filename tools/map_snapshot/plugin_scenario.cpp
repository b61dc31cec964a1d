/*
 * Runs a scenario's plugins in a LocalPluginRuntime. The constructor writes each plugin's manifest
 * and data into a folder under m_root and makes the scope's pluginRuntimeProvider yield this
 * runtime. run then starts it and switches the plugins on one by one, with finish blocking on each
 * coroutine while the event loop keeps turning.
 */
#include "plugin_scenario.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>

#include <cstdio>
#include <stdexcept>

#include "plugins/runtime/local_plugin_runtime.h"
#include "state/plugin_providers.h"

namespace varnek {

namespace {

void writeJson(const QString& path, const nlohmann::json& json) {
    QFile file(path);
    // QFile::write returns -1 on failure, and the message is taken from the file while it is still
    // open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QByteArray::fromStdString(json.dump(2))) < 0) {
        throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
    }
}

// Runs the task to its end on the event loop; false when it failed or took too long.
bool finish(QCoro::Task<void> task, const char* what, int timeoutMs) {
    bool failed = false;
    bool done = false;
    auto watcher = [](QCoro::Task<void> running, bool& failedFlag,
                      bool& doneFlag) -> QCoro::Task<void> {
        // The exception ends here as a flag and a line on stderr. done is set after the handler,
        // so a failed task also ends the wait below.
        try {
            co_await running;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "plugins: %s\n", error.what());
            failedFlag = true;
        }
        doneFlag = true;
    }(std::move(task), failed, done);
    const QDeadlineTimer deadline(timeoutMs);
    // Events have to be processed for the task to go on, so this cannot be a plain sleep. A task
    // that ends without suspending skips the loop.
    while (!done && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!done) {
        std::fprintf(stderr, "plugins: %s did not end in %d s\n", what, timeoutMs / 1000);
        return false;
    }
    return !failed;
}

}  // namespace

ScenarioPlugins::ScenarioPlugins(const nlohmann::json& plugins, ProviderScope& scope,
                                 Clock& clock) {
    for (const nlohmann::json& plugin : plugins) {
        // at() throws when a key is missing, so a plugin without manifest, id or data stops the
        // constructor.
        const QString id =
            QString::fromStdString(plugin.at("manifest").at("id").get<std::string>());
        const QString folder = m_root.filePath(id);
        QDir().mkpath(folder);
        writeJson(QDir(folder).filePath(QStringLiteral("plugin.json")), plugin.at("manifest"));
        writeJson(QDir(folder).filePath(QStringLiteral("data.json")), plugin.at("data"));
        m_ids.append(id);
    }
    // The callback reads the root path through this, so this object must be alive whenever the
    // runtime calls it.
    m_runtime = std::make_shared<LocalPluginRuntime>([this] { return m_root.path(); }, clock,
                                                     QSslConfiguration::defaultConfiguration());
    // The lambda holds its own shared_ptr, so the provider and this object share one runtime.
    scope.overrideWith(pluginRuntimeProvider, [runtime = m_runtime](ProviderScope&) {
        return std::make_unique<Instance<PluginRuntime>>(runtime);
    });
}

ScenarioPlugins::~ScenarioPlugins() = default;

bool ScenarioPlugins::run(int timeoutMs) {
    // The runtime must have started before a plugin is switched on. Each step gets the full
    // timeout, so with 3 plugins and 10000 ms the four steps may take about 40 s together.
    if (!finish(m_runtime->start(), "the start", timeoutMs)) {
        return false;
    }
    for (const QString& id : m_ids) {
        // The first failure ends the run, and the plugins after it are not switched on.
        if (!finish(m_runtime->setEnabled(id, true), "switching on", timeoutMs)) {
            return false;
        }
    }
    return true;
}

}  // namespace varnek
