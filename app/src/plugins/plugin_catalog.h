#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "plugins/manifest/plugin_manifest.h"
#include "reactive/provider_scope.h"

namespace varnek {

// The run condition of one plugin.
enum class PluginHealth { disabled, starting, ok, error, idle };

// The run state of one plugin.
struct PluginState {
    QString id{};
    bool enabled = false;
    PluginHealth health = PluginHealth::disabled;
    std::optional<QDateTime> lastUpdate{};  // when the last delivery was applied
    std::optional<QString> lastError{};
    QString message{};  // one-line status shown with the plugin
    qint64 payloadBytes = 0;
    qint64 fetchCount = 0;
    qint64 errorCount = 0;
};

// One plugin found by discovery.
struct InstalledPlugin {
    PluginManifest manifest{};
    QString directory{};
};

// The installed plugins for the user interface, in discovery order, with their run states.
struct PluginCatalog {
    QList<InstalledPlugin> plugins{};
    QMap<QString, PluginState> states{};
    qint64 revision = 0;

    // The state of the id, else a switched-off state with health disabled and no message.
    PluginState stateOf(const QString& id) const;
};

// The plugin runtime's current catalogue; replaced whole on every change.
class PluginCatalogNotifier : public Notifier<PluginCatalog> {
public:
    PluginCatalogNotifier() : Notifier(std::make_shared<const PluginCatalog>()) {}
};

extern const Provider<PluginCatalogNotifier> pluginCatalogProvider;

}  // namespace varnek
