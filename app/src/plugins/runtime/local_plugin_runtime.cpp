/*
 * Runs the plugins installed under one root folder: it discovers them, keeps at most one worker
 * for each plugin id, and turns the workers' reports into states, a snapshot and events. Starting,
 * discovering, installing, removing, exporting and reloading pass through the m_folderOperations
 * chain; code already inside it calls discoverNow or setEnabledNow directly. A delivery updates
 * items and state at once but is published later, together with others waiting. The object can end
 * while a coroutine is suspended, which is why an AliveGuard is tested after many of the awaits.
 */
#include "plugins/runtime/local_plugin_runtime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "async/alive_guard.h"
#include "async/operation_chain.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "plugins/package/plugin_package.h"
#include "plugins/runtime/plugin_consent_file.h"
#include "plugins/runtime/plugin_discovery.h"
#include "plugins/state/plugin_store_file.h"

namespace varnek {

namespace {

// Install, uninstall and export all build the kept package's path as id plus this suffix, so they
// must agree on it.
const QString kPackageSuffix = QStringLiteral(".vke");
const QString kConsentNeeded = QStringLiteral("需要在插件页允许后才能运行");

// A state error of the runtime's callers: an id that no installed plugin has.
class PluginStateError : public std::runtime_error {
public:
    explicit PluginStateError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Plugin folders are small; removing them on the loop keeps the order of operations plain.
void removeFolder(const QString& path) {
    if (QFileInfo(path).isSymLink()) {
        QFile::remove(path);  // the link, never what it points to
    } else {
        QDir(path).removeRecursively();
    }
}

}  // namespace

// The snapshot starts out empty, not null, so it can be read before the first build.
LocalPluginRuntime::LocalPluginRuntime(RootFolder root, Clock& clock, QSslConfiguration tls)
    : m_root(std::move(root)),
      m_clock(clock),
      m_tls(std::move(tls)),
      m_folderOperations(OperationChain::create()),
      m_snapshot(std::make_shared<const PluginSnapshot>()) {}

LocalPluginRuntime::~LocalPluginRuntime() = default;

// Gives a copy. An unknown id gets a default state that is not entered into the map, which lets
// callers write stateOf(id).errorCount + 1 on a first error.
PluginState LocalPluginRuntime::stateOf(const QString& id) const {
    if (std::optional<PluginState> state = m_states.valueAt(id)) {
        return *state;
    }
    PluginState fresh;
    fresh.id = id;
    return fresh;
}

QCoro::Task<void> LocalPluginRuntime::start() {
    co_await m_folderOperations->run<void>([this] { return startNow(); });
}

QCoro::Task<void> LocalPluginRuntime::startNow() {
    // Checked in the queued body, because either flag may change while the operation waits its
    // turn.
    if (!m_cloudEnabled || m_disposed) {
        co_return;
    }
    const AliveGuard alive(this);
    const QString root = m_root();
    std::filesystem::create_directories(QFile::encodeName(root).toStdString());
    const QString storePath = plugin_store_file::pathIn(root);
    if (QFileInfo::exists(storePath)) {
        // Read into a local first: the members may be touched only once the guard has confirmed
        // that the runtime still exists.
        PluginStoreData store = co_await plugin_store_file::read(storePath);
        if (!alive) {
            co_return;
        }
        m_store = std::move(store);
        if (!m_store.states.isEmpty() || !m_store.configs.isEmpty()) {
            m_states = m_store.states;
        }
    }
    PluginConsentData consent =
        co_await plugin_consent_file::read(plugin_consent_file::pathIn(root));
    if (!alive) {
        co_return;
    }
    // The consent must be in place before any worker starts, since startWorker asks it about
    // process plugins.
    m_consent = std::move(consent);
    co_await discoverNow();
    if (!alive) {
        co_return;
    }
    // Set only once the store has been read; dispose relies on it so that a runtime that never
    // loaded does not write over the saved store.
    m_started = true;
    for (const InstalledPlugin& plugin : m_plugins) {
        if (stateOf(plugin.manifest.id).enabled) {
            // Not awaited, so one slow plugin does not hold up the others or the operation chain.
            startUnawaited(QStringLiteral("plugin start"), startWorkerRecorded(plugin));
        }
    }
    emitEvent(PluginRuntimeEventKind::discovered);
}

QCoro::Task<void> LocalPluginRuntime::setCloudEnabled(bool enabled) {
    if (enabled == m_cloudEnabled) {
        co_return;
    }
    // Set before the first await, because startNow and startWorker both test it.
    m_cloudEnabled = enabled;
    if (enabled) {
        co_await start();
        co_return;
    }
    const AliveGuard alive(this);
    // Stops the workers but leaves each plugin's enabled state alone, so switching back on starts
    // the same plugins again.
    co_await stopAllWorkers();
    if (!alive) {
        co_return;
    }
    rebuildSnapshot();
    emitEvent(PluginRuntimeEventKind::reloaded);
}

QCoro::Task<void> LocalPluginRuntime::discover() {
    co_await m_folderOperations->run<void>([this] { return discoverNow(); });
}

QCoro::Task<void> LocalPluginRuntime::discoverNow() {
    const AliveGuard alive(this);
    const plugin_discovery::Discovery found =
        co_await plugin_discovery::discover(m_root(), m_store);
    if (!alive) {
        co_return;
    }
    for (const plugin_discovery::RejectedManifest& rejected : found.rejected) {
        setState(rejected.stateKey, {.health = PluginHealth::error,
                                     .lastError = rejected.errors,
                                     .errorCount = stateOf(rejected.stateKey).errorCount + 1});
    }
    // The list is replaced before pruning, which keeps only the ids found in it.
    m_plugins = found.plugins;
    pruneStates();
    co_await writeStore();
}

// The order matters: extract the package, keep a copy, discover so that the plugin is in the list,
// record the consent, then enable. Enabling at the end also switches on a plugin that had been
// turned off before it was installed again.
QCoro::Task<InstalledPlugin> LocalPluginRuntime::installPackage(
    QString packageFile, std::optional<PluginManifest> agreedTo) {
    co_return co_await m_folderOperations->run<InstalledPlugin>(
        [this, packageFile, agreedTo]() -> QCoro::Task<InstalledPlugin> {
            const AliveGuard alive(this);
            const QString root = m_root();
            const PluginPackage package = co_await PluginPackage::fromFile(packageFile);
            co_await package.extractTo(root);
            const QString id = package.manifest.id;
            const QString kept = QDir(root).filePath(id + kPackageSuffix);
            // When the package being installed is the kept copy itself, removing it first would
            // destroy the source.
            if (packageFile != kept) {
                // QFile::copy does not overwrite, so an older copy has to go first.
                QFile::remove(kept);
                if (!QFile::copy(packageFile, kept)) {
                    throw std::filesystem::filesystem_error(
                        "cannot copy the package into the plugin folder",
                        QFile::encodeName(kept).toStdString(),
                        std::make_error_code(std::errc::io_error));
                }
            }
            if (!alive) {
                // Throws where other operations just return, because the caller is owed an
                // InstalledPlugin.
                throw std::runtime_error("the plugin runtime has ended");
            }
            co_await discoverNow();
            // A copy, since the list can change during the awaits below. Throws when discovery did
            // not take the package up.
            const InstalledPlugin installed = byId(id);
            // Kept before the plugin starts, so that it never stands waiting for the consent the
            // user has just given; only for what the user saw, so a package that changed in
            // between is asked about again.
            if (agreedTo && PluginConsentData::fingerprintOf(*agreedTo) ==
                                PluginConsentData::fingerprintOf(installed.manifest)) {
                co_await recordConsent(installed.manifest);
            }
            co_await setEnabledNow(id, true);
            emitEvent(PluginRuntimeEventKind::installed, id);
            co_return installed;
        });
}

QCoro::Task<void> LocalPluginRuntime::uninstall(QString id) {
    co_await m_folderOperations->run<void>([this, id]() -> QCoro::Task<void> {
        const AliveGuard alive(this);
        // The worker goes first, so the plugin is not running while its folder is removed.
        co_await stopWorker(id);
        // Copied because the entry itself is taken out of the list further down.
        const InstalledPlugin plugin = byId(id);
        removeFolder(plugin.directory);
        if (plugin.packagePath) {
            QFile::remove(*plugin.packagePath);
        }
        // May be the same file as packagePath; removing it a second time then does nothing.
        QFile::remove(QDir(m_root()).filePath(id + kPackageSuffix));
        m_plugins.removeIf([&](const InstalledPlugin& p) { return p.manifest.id == id; });
        m_states.remove(id);
        // The store has maps of its own. Without these two removals the next write would save the
        // old state and settings, and a later install would pick them up.
        m_store.states.remove(id);
        m_store.configs.remove(id);
        // Dropping the consent means a later install has to be agreed to anew. The file is
        // rewritten only when there was something to revoke.
        if (m_consent.fingerprints.contains(id)) {
            m_consent = m_consent.revoking(id);
            co_await plugin_consent_file::write(plugin_consent_file::pathIn(m_root()), m_consent);
        }
        rebuildSnapshot();
        co_await writeStore();
        if (alive) {
            emitEvent(PluginRuntimeEventKind::removed, id);
        }
    });
}

QCoro::Task<QString> LocalPluginRuntime::exportPackage(QString id) {
    co_return co_await m_folderOperations->run<QString>([this, id]() -> QCoro::Task<QString> {
        const InstalledPlugin plugin = byId(id);
        const QString root = m_root();
        // Packed in memory before the old package is removed, so an exception while packing leaves
        // that file as it was.
        const QByteArray bytes = PluginPackage::packDirectory(plugin.directory, m_clock);
        std::filesystem::create_directories(QFile::encodeName(root).toStdString());
        const QString path = QDir(root).filePath(id + kPackageSuffix);
        QFile::remove(path);
        QFile file(path);
        // A short write counts as failure, and the flush is checked because QFile buffers what it
        // is given.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.flush()) {
            throw std::filesystem::filesystem_error("cannot write the package",
                                                    QFile::encodeName(path).toStdString(),
                                                    std::make_error_code(std::errc::io_error));
        }
        co_return path;
    });
}

QCoro::Task<void> LocalPluginRuntime::reload() {
    co_await m_folderOperations->run<void>([this]() -> QCoro::Task<void> {
        const AliveGuard alive(this);
        co_await stopAllWorkers();
        co_await discoverNow();
        if (!alive) {
            co_return;
        }
        // Iterates over a copy, because m_plugins can change while a start is awaited, for example
        // through setConfig.
        const QList<InstalledPlugin> plugins = m_plugins;
        for (const InstalledPlugin& plugin : plugins) {
            if (stateOf(plugin.manifest.id).enabled) {
                co_await startWorker(plugin);
            }
        }
        emitEvent(PluginRuntimeEventKind::reloaded);
    });
}

QCoro::Task<void> LocalPluginRuntime::refresh(QString id) {
    const auto found = m_workers.find(id);
    // A plugin without a worker, disabled or unknown, is passed over quietly.
    if (found != m_workers.end()) {
        co_await found->second->pollOnce();
    }
}

QCoro::Task<void> LocalPluginRuntime::setEnabled(QString id, bool enabled) {
    co_await setEnabledNow(std::move(id), enabled);
}

QCoro::Task<void> LocalPluginRuntime::setEnabledNow(QString id, bool enabled) {
    // Throws for an unknown id before anything has been changed. The copy stays valid across the
    // awaits.
    const InstalledPlugin plugin = byId(id);
    const AliveGuard alive(this);
    // The state changes before the first await, so readers see "starting" or "disabled" at once
    // and the store is written before the worker is touched.
    setState(id, {.enabled = enabled,
                  .health = enabled ? PluginHealth::starting : PluginHealth::disabled,
                  .message = enabled ? QStringLiteral("正在启动") : QStringLiteral("已停用"),
                  .clearError = true});
    co_await writeStore();
    if (!alive) {
        co_return;
    }
    if (enabled) {
        co_await startWorker(plugin);
    } else {
        co_await stopWorker(id);
        // The stopped worker's items must leave the snapshot. Enabling needs no rebuild here, as a
        // new worker's items arrive with its deliveries.
        rebuildSnapshot();
    }
    if (alive) {
        emitEvent(PluginRuntimeEventKind::toggled, id);
    }
}

QCoro::Task<void> LocalPluginRuntime::setConfig(QString id, nlohmann::ordered_json values) {
    const auto found = std::find_if(m_plugins.cbegin(), m_plugins.cend(),
                                    [&](const InstalledPlugin& p) { return p.manifest.id == id; });
    // An unknown id is ignored, where setEnabled and grantConsent throw.
    if (found == m_plugins.cend()) {
        co_return;
    }
    const AliveGuard alive(this);
    const InstalledPlugin configured = found->copyWith(values);
    m_plugins.replace(found - m_plugins.cbegin(), configured);
    m_store.configs.insert(id, values);
    co_await writeStore();
    if (!alive) {
        co_return;
    }
    // The worker holds its own copy of the plugin from its construction, so new settings reach it
    // only through a restart.
    if (stateOf(id).enabled) {
        co_await stopWorker(id);
        co_await startWorker(configured);
    }
    if (alive) {
        emitEvent(PluginRuntimeEventKind::configChanged, id);
    }
}

// Asks for every transport type, although startWorker holds back only process plugins: alerts
// depend on the consent as well. An unknown id needs none.
bool LocalPluginRuntime::needsConsent(const QString& id) const {
    const auto found = std::find_if(m_plugins.cbegin(), m_plugins.cend(),
                                    [&](const InstalledPlugin& p) { return p.manifest.id == id; });
    return found != m_plugins.cend() && !m_consent.allows(found->manifest);
}

QCoro::Task<void> LocalPluginRuntime::grantConsent(QString id) {
    const InstalledPlugin plugin = byId(id);
    const AliveGuard alive(this);
    co_await recordConsent(plugin.manifest);
    // A disabled plugin only has its consent recorded; it starts when it is enabled.
    if (alive && stateOf(id).enabled) {
        co_await startWorkerRecorded(plugin);
        // The consent also decides the alert flag in snapshotSources, so the snapshot is built
        // afresh.
        rebuildSnapshot();
        emitEvent(PluginRuntimeEventKind::toggled, id);
    }
}

// Takes the manifest by value, so it outlives the suspension even if the plugin list changes. The
// write reports failure as a text, which becomes an exception for the caller.
QCoro::Task<void> LocalPluginRuntime::recordConsent(PluginManifest manifest) {
    m_consent = m_consent.granting(manifest);
    if (const std::optional<QString> failure =
            co_await plugin_consent_file::write(plugin_consent_file::pathIn(m_root()), m_consent)) {
        throw std::runtime_error(failure->toStdString());
    }
}

QCoro::Task<void> LocalPluginRuntime::dispose() {
    // Set before the workers stop: their late reports are then ignored, no event goes out and
    // startWorker starts nothing new.
    m_disposed = true;
    const AliveGuard alive(this);
    co_await stopAllWorkers();
    if (alive && m_started) {
        // Waits for the writes the workers' last reports started, too.
        co_await writeStore();
    }
}

// The reference points into m_plugins and is good only until that list changes, so callers that
// await take a copy.
const InstalledPlugin& LocalPluginRuntime::byId(const QString& id) const {
    for (const InstalledPlugin& plugin : m_plugins) {
        if (plugin.manifest.id == id) {
            return plugin;
        }
    }
    throw PluginStateError(QStringLiteral("插件不存在：") + id);
}

QCoro::Task<void> LocalPluginRuntime::startWorker(InstalledPlugin plugin) {
    const QString id = plugin.manifest.id;
    const AliveGuard alive(this);
    // Ends any earlier worker of this id, so that two never run side by side.
    co_await stopWorker(id);
    // Tested after the await, since the runtime may have been switched off or disposed of while
    // the old worker was ending.
    if (!alive || !m_cloudEnabled || m_disposed) {
        co_return;
    }
    // A package grants itself its program: it runs only once the user agreed to exactly it.
    if (plugin.manifest.transport.type == PluginTransportType::process &&
        !m_consent.allows(plugin.manifest)) {
        // The plugin stays enabled and only shows the error, which is what lets grantConsent start
        // it afterwards.
        setState(id, {.health = PluginHealth::error,
                      .lastError = kConsentNeeded,
                      .message = kConsentNeeded,
                      .errorCount = stateOf(id).errorCount + 1});
        co_return;
    }
    auto worker = std::make_unique<PluginWorker>(
        std::move(plugin), static_cast<PluginWorkerReports&>(*this), m_clock, m_tls);
    // The plain pointer is taken before ownership moves into the map.
    PluginWorker* const started = worker.get();
    // Entered before it starts, because onMessages drops deliveries from an id that has no worker
    // in the map.
    m_workers[id] = std::move(worker);
    // Keeps the ids in order of starting, which is the order of the snapshot's sources; a
    // restarted plugin moves to the end.
    m_workerOrder.removeAll(id);
    m_workerOrder.append(id);
    co_await started->start();
}

// For starts whose caller should not see the exception: a failure becomes the plugin's error state
// and an event.
QCoro::Task<void> LocalPluginRuntime::startWorkerRecorded(InstalledPlugin plugin) {
    // Copied first, as the plugin is moved away before the handler needs the id.
    const QString id = plugin.manifest.id;
    const AliveGuard alive(this);
    try {
        co_await startWorker(std::move(plugin));
    } catch (const std::exception& error) {
        if (alive) {
            onWorkerError(id, QString::fromUtf8(error.what()));
        }
    }
}

QCoro::Task<void> LocalPluginRuntime::stopWorker(QString id) {
    const auto found = m_workers.find(id);
    if (found == m_workers.end()) {
        co_return;
    }
    // Taken out of the map before the await, so deliveries made while it ends find no worker and a
    // second stopWorker returns at once. The local pointer owns it until then.
    std::unique_ptr<PluginWorker> worker = std::move(found->second);
    m_workers.erase(found);
    m_workerOrder.removeAll(id);
    co_await worker->dispose();
    // Its callbacks may still be on the stack.
    worker.release()->deleteLater();
}

QCoro::Task<void> LocalPluginRuntime::stopAllWorkers() {
    // A copy, because stopWorker removes ids from m_workerOrder.
    const QStringList ids = m_workerOrder;
    for (const QString& id : ids) {
        co_await stopWorker(id);
    }
}

// Merges the changes into the plugin's state and mirrors the result into the store's map; the
// write argument decides whether saving starts right away.
void LocalPluginRuntime::setState(const QString& id, const PluginState::Changes& changes,
                                  StoreWrite write) {
    // In place: a reader holding the map keeps its own copy of it, and a delivery costs this
    // plugin's state, not the whole map.
    if (!m_states.contains(id)) {
        // Goes through insert because the map keeps its order apart from its values, and
        // values[id] alone would leave the id out of that order.
        m_states.insert(id, PluginState{.id = id});
    }
    PluginState& state = m_states.values[id];
    state = state.copyWith(changes);
    m_store.states.insert(id, state);
    if (write == StoreWrite::start) {
        startStoreWrite();
    }
}

void LocalPluginRuntime::pruneStates() {
    QStringList installed;
    for (const InstalledPlugin& plugin : m_plugins) {
        installed.append(plugin.manifest.id);
    }
    const auto keepInstalled = [&](auto& map) {
        // Walks a copy of the order, as remove changes the original.
        for (const QString& id : QStringList(map.order)) {
            if (!installed.contains(id)) {
                map.remove(id);
            }
        }
    };
    keepInstalled(m_states);
    keepInstalled(m_store.states);
    keepInstalled(m_store.configs);
}

QCoro::Task<void> LocalPluginRuntime::writeStore() {
    const QString root = m_root();
    // With an error code the call does not throw when the folder cannot be made, unlike the one in
    // startNow.
    std::error_code ignored;
    std::filesystem::create_directories(QFile::encodeName(root).toStdString(), ignored);
    // A failed write is left for the next change to mend.
    co_await plugin_store_file::write(plugin_store_file::pathIn(root), m_store);
}

// Keeps to one running write: five changes during a write only set the flag, and together cause
// one more write.
void LocalPluginRuntime::startStoreWrite() {
    if (m_storeWriteRunning) {
        m_storeChangedWhileWriting = true;
        return;
    }
    startUnawaited(QStringLiteral("plugin store write"), writeStoreWhileChanged());
}

QCoro::Task<void> LocalPluginRuntime::writeStoreWhileChanged() {
    const AliveGuard alive(this);
    m_storeWriteRunning = true;
    // The guard clears the flag on an exception too; otherwise no later change would start a
    // write. It tests alive because the runtime may have ended by then.
    const auto done = qScopeGuard([&] {
        if (alive) {
            m_storeWriteRunning = false;
        }
    });
    do {
        // Cleared before the write, so a change that comes in during it is noticed and brings
        // another round.
        m_storeChangedWhileWriting = false;
        co_await writeStore();
    } while (alive && m_storeChangedWhileWriting);
}

void LocalPluginRuntime::onMessages(const QString& pluginId, const QList<PluginMessage>& messages,
                                    qint64 payloadSize) {
    const auto found = m_workers.find(pluginId);
    // A delivery can arrive after its worker was stopped; it is dropped.
    if (found == m_workers.end() || m_disposed) {
        return;
    }
    PluginWorker& worker = *found->second;
    // All messages are applied before the state is set, so the item count in its text covers the
    // whole delivery.
    for (const PluginMessage& message : messages) {
        worker.apply(message);
    }
    const PluginState state = stateOf(pluginId);
    setState(pluginId,
             {.health = PluginHealth::ok,
              .lastUpdate = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs()),
              .message = QString::number(worker.items().countedItems()) + QStringLiteral(" 条数据"),
              .payloadBytes = payloadSize,
              .fetchCount = state.fetchCount + 1,
              .clearError = true});
    // Each id is noted once however many deliveries wait. No event goes out here;
    // publishDeliveries does that.
    if (!m_unpublished.contains(pluginId)) {
        m_unpublished.append(pluginId);
    }
}

// Publishes everything waiting, not just this plugin's items; a later call that finds nothing
// waiting does nothing.
void LocalPluginRuntime::onTurnTaken(const QString&) {
    publishDeliveries();
}

void LocalPluginRuntime::onWorkerError(const QString& pluginId, const QString& error) {
    if (m_disposed) {
        return;
    }
    setState(pluginId, {.health = PluginHealth::error,
                        .lastError = error,
                        .message = QStringLiteral("最近一次拉取失败"),
                        .errorCount = stateOf(pluginId).errorCount + 1});
    // emitEvent publishes waiting deliveries first, so items received before the error are in the
    // snapshot when listeners hear of it.
    emitEvent(PluginRuntimeEventKind::error, pluginId);
}

void LocalPluginRuntime::onWorkerLog(const QString& pluginId, const PluginLogData& line) {
    // Tested first because values[pluginId] below would create an entry for an unknown id.
    if (!m_states.contains(pluginId) || m_disposed) {
        return;
    }
    // Log lines are not kept in the store: only the state holds them, appended in place.
    QList<PluginLogData>& logs = m_states.values[pluginId].logs;
    logs.append(line);
    // Drops the oldest lines from the front and keeps the newest kMaxLogLines.
    if (logs.size() > kMaxLogLines) {
        logs.remove(0, logs.size() - kMaxLogLines);
    }
}

// Takes the pending changes out of the workers, so each call must be followed by a build or those
// changes are lost. The sources point into the workers and must be used up before one of them is
// stopped.
QList<PluginSnapshotBuilder::Source> LocalPluginRuntime::snapshotSources() {
    QList<PluginSnapshotBuilder::Source> sources;
    for (const QString& id : m_workerOrder) {
        PluginWorker& worker = *m_workers.at(id);
        // Taken from a plugin that is not shown too: a later build shows it whole.
        PluginItemLists::Changes changes = worker.takeItemChanges();
        if (!stateOf(id).enabled) {
            continue;
        }
        const PluginManifest& manifest = worker.plugin().manifest;
        sources.append({
            .id = id,
            .name = manifest.name.isEmpty() ? id : manifest.name,
            // Alerts are the user's to grant, whatever the package says of itself.
            .alert = manifest.permissions.alerts && m_consent.allows(manifest),
            .manifest = &manifest,
            .items = &worker.items(),
            .changes = std::move(changes),
        });
    }
    return sources;
}

// Resetting the builder makes it start from nothing and not from the last build. Used where the
// shown plugins or their rights changed, not just their items.
void LocalPluginRuntime::rebuildSnapshot() {
    m_snapshotBuilder.reset();
    m_snapshot = m_snapshotBuilder.build(snapshotSources());
}

void LocalPluginRuntime::publishDeliveries() {
    if (m_unpublished.isEmpty()) {
        return;
    }
    // Emptied before the events go out, so a listener that triggers another publish does not get
    // the same deliveries again. One build serves them all, followed by one event for each plugin.
    const QStringList delivered = std::exchange(m_unpublished, {});
    m_snapshot = m_snapshotBuilder.build(snapshotSources());
    for (const QString& id : delivered) {
        emitEvent(PluginRuntimeEventKind::data, id);
    }
}

void LocalPluginRuntime::emitEvent(PluginRuntimeEventKind kind, const QString& pluginId) {
    // Waiting items are published before any other event, so its listeners see a current snapshot.
    // Data events are left out because publishDeliveries itself sends them.
    if (kind != PluginRuntimeEventKind::data) {
        publishDeliveries();
    }
    if (!m_disposed) {
        Q_EMIT changes({kind, pluginId});
    }
}

}  // namespace varnek
