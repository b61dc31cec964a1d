#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "io/insertion_ordered_map.h"
#include "plugins/plugin_snapshot.h"
#include "plugins/state/installed_plugin.h"
#include "plugins/state/plugin_state.h"

namespace varnek {

enum class PluginRuntimeEventKind {
    discovered,
    installed,
    removed,
    toggled,
    configChanged,
    data,
    error,
    reloaded,
};

struct PluginRuntimeEvent {
    PluginRuntimeEventKind kind = PluginRuntimeEventKind::discovered;
    QString pluginId{};  // empty for events of the whole runtime
};

// Runs the installed plugins' workers. Its cloud switch follows the makers' policy: while it is
// off no plugin runs, whatever the user enabled.
class PluginRuntime : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Only while the cloud switch is on: discovers the plugins and starts the enabled ones.
    virtual QCoro::Task<void> start() = 0;
    // On a change: off stops every worker and empties the snapshot, on starts the runtime.
    virtual QCoro::Task<void> setCloudEnabled(bool enabled) = 0;
    // On by default.
    virtual bool cloudEnabled() const = 0;
    virtual bool started() const = 0;

    // In discovery order.
    virtual const QList<InstalledPlugin>& plugins() const = 0;
    // By plugin id; a plugin may have none yet.
    virtual const InsertionOrderedMap<PluginState>& states() const = 0;
    // Replaced whole on every change, never edited.
    virtual std::shared_ptr<const PluginSnapshot> sharedSnapshot() const = 0;

    // Scans the root; emits nothing.
    virtual QCoro::Task<void> discover() = 0;
    // Installs a package file and switches it on; fails with the package's errors. agreedTo is
    // the manifest the user allowed in the consent dialog: its consent is recorded before the
    // plugin starts, as long as the package still asks exactly that.
    virtual QCoro::Task<InstalledPlugin> installPackage(QString packageFile,
                                                        std::optional<PluginManifest> agreedTo) = 0;
    virtual QCoro::Task<void> uninstall(QString id) = 0;
    // Answers the path of the package written.
    virtual QCoro::Task<QString> exportPackage(QString id) = 0;
    virtual QCoro::Task<void> reload() = 0;
    virtual QCoro::Task<void> refresh(QString id) = 0;
    virtual QCoro::Task<void> setEnabled(QString id, bool enabled) = 0;
    virtual QCoro::Task<void> setConfig(QString id, nlohmann::ordered_json values) = 0;

    // Whether the plugin asks for something only the user may grant (a program, alerts) that
    // the user has not granted to exactly this manifest.
    virtual bool needsConsent(const QString& id) const = 0;
    // The user agreed: kept, and the plugin restarted when it is on.
    virtual QCoro::Task<void> grantConsent(QString id) = 0;

Q_SIGNALS:
    void changes(const varnek::PluginRuntimeEvent& event);
};

}  // namespace varnek
