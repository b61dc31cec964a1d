#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "plugins/runtime/local_plugin_runtime.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// Puts the test programs' folder, where the sample plugin program lies, first in PATH, as a
// bare command name is looked up there; the old PATH comes back at the end of the scope.
class SampleProgramOnPath {
public:
    SampleProgramOnPath();
    ~SampleProgramOnPath();

private:
    QByteArray m_path;
};

// A plugin runtime over a temporary root, on a virtual clock, that records its events.
class RuntimeFixture : public ::testing::Test {
protected:
    RuntimeFixture();
    ~RuntimeFixture() override;

    QString root() const { return m_dir.filePath(QStringLiteral("plugins")); }
    QString inRoot(const QString& relative) const;
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;
    // A plugin folder <root>/<id> with this plugin.json and a data.json.
    void writePlugin(const QString& id, const QByteArray& manifest,
                     const QByteArray& data = {}) const;
    // A runtime whose HTTPS and secure WebSockets trust only what trust holds.
    void makeRuntime(QSslConfiguration trust = QSslConfiguration::defaultConfiguration());
    // Switches the plugin on and waits for that.
    void enable(const QString& id);

    LocalPluginRuntime& runtime() { return *m_runtime; }
    PluginState state(const QString& id) const { return m_runtime->stateOf(id); }
    std::vector<PluginRuntimeEventKind> takeEvents() { return std::exchange(m_events, {}); }

    QTemporaryDir m_dir;
    VirtualClock m_clock;

private:
    std::unique_ptr<LocalPluginRuntime> m_runtime;
    std::vector<PluginRuntimeEventKind> m_events;
};

}  // namespace varnek::testing
