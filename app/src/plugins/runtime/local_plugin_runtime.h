#pragma once

#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "io/insertion_ordered_map.h"
#include "plugins/plugin_runtime.h"
#include "plugins/plugin_snapshot.h"
#include "plugins/runtime/plugin_consent.h"
#include "plugins/runtime/plugin_snapshot_builder.h"
#include "plugins/runtime/plugin_worker.h"
#include "plugins/state/installed_plugin.h"
#include "plugins/state/plugin_state.h"
#include "plugins/state/plugin_store_data.h"

namespace varnek {

class Clock;
class OperationChain;

// The one host of the installed plugins: finds them in the plugin root, keeps their states and
// the store, runs a worker for each enabled one and merges what the workers deliver into one
// snapshot. A snapshot is replaced whole, never edited, so a reader always sees a complete value;
// what one turn of the UI loop delivered is published together, in one snapshot and one data
// event a plugin. A plugin's failure is its state, never an exception of the runtime's callers.
class LocalPluginRuntime final : public PluginRuntime, private PluginWorkerReports {
    Q_OBJECT
public:
    // Where the plugins live: asked anew at each use.
    using RootFolder = std::function<QString()>;

    static constexpr qsizetype kMaxLogLines = 100;

    // The workers verify HTTPS and secure WebSockets against tls's authorities.
    LocalPluginRuntime(RootFolder root, Clock& clock, QSslConfiguration tls);
    ~LocalPluginRuntime() override;

    QCoro::Task<void> start() override;
    QCoro::Task<void> setCloudEnabled(bool enabled) override;
    bool cloudEnabled() const override { return m_cloudEnabled; }

    QString root() const { return m_root(); }
    bool started() const override { return m_started; }
    const QList<InstalledPlugin>& plugins() const override { return m_plugins; }
    const InsertionOrderedMap<PluginState>& states() const override { return m_states; }
    const PluginSnapshot& snapshot() const { return *m_snapshot; }
    std::shared_ptr<const PluginSnapshot> sharedSnapshot() const override { return m_snapshot; }
    PluginState stateOf(const QString& id) const;

    // Scans the root; emits nothing.
    QCoro::Task<void> discover() override;
    QCoro::Task<InstalledPlugin> installPackage(QString packageFile,
                                                std::optional<PluginManifest> agreedTo) override;
    QCoro::Task<void> uninstall(QString id) override;
    QCoro::Task<QString> exportPackage(QString id) override;
    QCoro::Task<void> reload() override;
    QCoro::Task<void> refresh(QString id) override;
    QCoro::Task<void> setEnabled(QString id, bool enabled) override;
    QCoro::Task<void> setConfig(QString id, nlohmann::ordered_json values) override;

    // Consent: whether the plugin asks for something only the user may grant (a program, alerts)
    // that the user has not granted to exactly this manifest.
    bool needsConsent(const QString& id) const override;
    // The user agreed on the plugin page: kept, and the plugin restarted when it is on (a start
    // that fails becomes the plugin's error).
    QCoro::Task<void> grantConsent(QString id) override;

    // Stops every worker; nothing is announced afterwards.
    QCoro::Task<void> dispose();

private:
    void onMessages(const QString& pluginId, const QList<PluginMessage>& messages,
                    qint64 payloadSize) override;
    void onWorkerError(const QString& pluginId, const QString& error) override;
    void onWorkerLog(const QString& pluginId, const PluginLogData& line) override;
    void onTurnTaken(const QString& pluginId) override;

    QCoro::Task<void> startNow();
    // Keeps the user's agreement to the manifest; fails when the record cannot be written.
    QCoro::Task<void> recordConsent(PluginManifest manifest);
    QCoro::Task<void> discoverNow();
    QCoro::Task<void> setEnabledNow(QString id, bool enabled);
    const InstalledPlugin& byId(const QString& id) const;
    QCoro::Task<void> startWorker(InstalledPlugin plugin);
    // A start nobody waits for: its failure becomes the plugin's error.
    QCoro::Task<void> startWorkerRecorded(InstalledPlugin plugin);
    QCoro::Task<void> stopWorker(QString id);
    QCoro::Task<void> stopAllWorkers();
    // Log lines are not kept in the store file, so a change of them alone does not rewrite it.
    enum class StoreWrite { start, skip };
    void setState(const QString& id, const PluginState::Changes& changes,
                  StoreWrite write = StoreWrite::start);
    void pruneStates();
    QCoro::Task<void> writeStore();
    // Writes the store without waiting, and once more when it changed meanwhile: a plugin that
    // delivers many times a second costs one write at a time, not a waiting write each.
    void startStoreWrite();
    QCoro::Task<void> writeStoreWhileChanged();
    // The enabled plugins' items, with what changed in them since the last build.
    QList<PluginSnapshotBuilder::Source> snapshotSources();
    // Makes the snapshot anew, after plugins started, stopped or changed what they may show.
    void rebuildSnapshot();
    // Builds the snapshot once for the deliveries applied since the last time, and announces
    // them; before any other event, so that readers hear of changes in the order they came.
    void publishDeliveries();
    void emitEvent(PluginRuntimeEventKind kind, const QString& pluginId = {});

    RootFolder m_root;
    Clock& m_clock;
    QSslConfiguration m_tls;
    // Operations that write plugin folders run one at a time.
    std::shared_ptr<OperationChain> m_folderOperations;

    QList<InstalledPlugin> m_plugins;
    InsertionOrderedMap<PluginState> m_states;
    std::shared_ptr<const PluginSnapshot> m_snapshot;
    PluginSnapshotBuilder m_snapshotBuilder;
    PluginStoreData m_store;
    PluginConsentData m_consent;
    bool m_started = false;
    bool m_cloudEnabled = true;
    bool m_disposed = false;
    bool m_storeWriteRunning = false;
    bool m_storeChangedWhileWriting = false;
    // Plugins whose applied deliveries are not in the snapshot yet, in the order they came.
    QStringList m_unpublished;
    // In start order; a restarted worker moves to the end.
    QStringList m_workerOrder;
    std::map<QString, std::unique_ptr<PluginWorker>> m_workers;
};

}  // namespace varnek
