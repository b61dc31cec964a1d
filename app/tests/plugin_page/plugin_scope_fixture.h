#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "plugins/runtime/local_plugin_runtime.h"
#include "reactive/provider_scope.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// A scope whose plugin runtime is the real one over a temporary root, on a virtual clock.
class PluginScopeFixture : public ::testing::Test {
protected:
    PluginScopeFixture();
    ~PluginScopeFixture() override;

    QString root() const { return m_dir.filePath(QStringLiteral("plugins")); }
    QString inRoot(const QString& relative) const;
    void writeFile(const QString& path, const QByteArray& bytes) const;
    // A plugin folder <root>/<id> with this plugin.json and, when given, a data.json.
    void writePlugin(const QString& id, const QByteArray& manifest,
                     const QByteArray& data = {}) const;
    LocalPluginRuntime& runtime() { return *m_runtime; }

    QTemporaryDir m_dir;
    VirtualClock m_clock;
    ProviderScope m_scope;

private:
    std::shared_ptr<LocalPluginRuntime> m_runtime;
};

// A file plugin's manifest with these capabilities (a JSON list) and permissions (an object).
QByteArray filePluginManifest(const QString& id, const QByteArray& capabilities,
                              const QByteArray& permissions = "{}");

}  // namespace varnek::testing
