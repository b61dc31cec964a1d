/*
 * Sets up and takes down a plugin runtime over a temporary folder, and writes the plugin files it
 * reads. The scope's provider is overridden to give out that same runtime, so providers and tests
 * act on one object and share one virtual clock.
 */
#include "plugin_page/plugin_scope_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslConfiguration>

#include "state/plugin_providers.h"
#include "support/scope_clock.h"
#include "support/task_wait.h"

namespace varnek::testing {

PluginScopeFixture::PluginScopeFixture()
    : m_runtime(std::make_shared<LocalPluginRuntime>([this] { return root(); }, m_clock,
                                                     QSslConfiguration::defaultConfiguration())) {
    useClock(m_scope, m_clock);
    m_scope.overrideWith(pluginRuntimeProvider, [this](ProviderScope&) {
        return std::make_unique<Instance<PluginRuntime>>(m_runtime);
    });
}

PluginScopeFixture::~PluginScopeFixture() {
    // Runs while the folder, clock and scope still exist, as members go after this body.
    settle(m_runtime->dispose());
}

QString PluginScopeFixture::inRoot(const QString& relative) const {
    return QDir(root()).filePath(relative);
}

void PluginScopeFixture::writeFile(const QString& path, const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile out(path);
    // Truncates, so writing to a path again replaces its content.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

void PluginScopeFixture::writePlugin(const QString& id, const QByteArray& manifest,
                                     const QByteArray& data) const {
    writeFile(inRoot(id + QStringLiteral("/plugin.json")), manifest);
    // Empty data writes no file, and leaves an earlier data.json in place.
    if (!data.isEmpty()) {
        writeFile(inRoot(id + QStringLiteral("/data.json")), data);
    }
}

QByteArray filePluginManifest(const QString& id, const QByteArray& capabilities,
                              const QByteArray& permissions) {
    // The two JSON fragments are inserted as they are; %1 fills both id and name, so quakes is
    // shown as Name quakes.
    return QStringLiteral(R"({"schema": 1, "id": "%1", "name": "Name %1", "version": "1.2",)"
                          R"( "capabilities": %2, "permissions": %3,)"
                          R"( "transport": {"type": "file", "file": "data.json"}})")
        .arg(id, QString::fromUtf8(capabilities), QString::fromUtf8(permissions))
        .toUtf8();
}

}  // namespace varnek::testing
