#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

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

Q_SIGNALS:
    void changes(const varnek::PluginRuntimeEvent& event);
};

}  // namespace varnek
