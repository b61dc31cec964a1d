#pragma once

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QtGlobal>

#include <memory>

#include <qcoro/qcorotask.h>

#include "plugins/runtime/plugin_delivery_queue.h"
#include "plugins/runtime/plugin_flood_guard.h"
#include "plugins/runtime/plugin_item_lists.h"
#include "plugins/runtime/plugin_payload.h"
#include "plugins/state/installed_plugin.h"

namespace varnek {

class Clock;
class ClockTimer;
class HttpClient;
class PluginProcessSource;
class PluginWebSocketSource;

// Where a worker reports: every parsed payload, every failure and every log line. Payloads come
// in turns of the UI loop, a poll's one or a stream's few: each turn ends with onTurnTaken, and
// what its payloads changed may wait until then to be published.
class PluginWorkerReports {
public:
    virtual ~PluginWorkerReports() = default;
    virtual void onMessages(const QString& pluginId, const QList<PluginMessage>& messages,
                            qint64 payloadSize) = 0;
    virtual void onWorkerError(const QString& pluginId, const QString& error) = 0;
    virtual void onWorkerLog(const QString& pluginId, const PluginLogData& line) = 0;
    virtual void onTurnTaken(const QString& pluginId) = 0;
};

// Fetches one enabled plugin's payloads through the transport its manifest names, parses them
// and holds the items they bring. A plugin is a data source, never code of ours: everything it
// sends is parsed as hostile text, and a plugin that fails costs only its own state.
class PluginWorker : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMinPollPeriodMs = 5000;

    // The reports and the clock outlive the worker. TLS for HTTPS and secure WebSockets is
    // verified against the configuration's authorities.
    PluginWorker(InstalledPlugin plugin, PluginWorkerReports& reports, Clock& clock,
                 QSslConfiguration tls);
    ~PluginWorker() override;

    // The first poll (file, HTTP) and the poll timer. Fails only when the transport cannot
    // start at all.
    QCoro::Task<void> start();
    // One fetch now; every failure is reported, never thrown. Nothing once disposed.
    QCoro::Task<void> pollOnce();
    // Merges one parsed message into the held items; its log lines are reported.
    void apply(const PluginMessage& message);
    // Stops the timer and the transport; later deliveries are dropped.
    QCoro::Task<void> dispose();

    const InstalledPlugin& plugin() const { return m_plugin; }
    const PluginItemLists& items() const { return m_items; }
    // What changed in the items since the last time.
    PluginItemLists::Changes takeItemChanges() { return m_items.takeChanges(); }
    bool isDisposed() const { return m_disposed; }

    // The transport's period, at least 5 s; a huge interval saturates instead of overflowing.
    static qint64 pollPeriodMs(qint64 intervalSeconds);

private:
    void startPoll();
    QCoro::Task<PluginPayload> fetch();
    QCoro::Task<void> startProcess();
    void connectWebSocket();
    void takeWebSocketMessage(const QString& text);
    // Queues what the WebSocket reported; a plugin that outruns the queue is stopped.
    void queue(PluginDeliveryQueue::Entry entry);
    // Counts a streamed message or line; a flood stops the plugin's stream and is its error.
    bool floods();
    // Ends the plugin's stream for good, what waits dropped, and reports why.
    void stopStream(const QString& error);
    void takeQueued(const PluginDeliveryQueue::Entry& entry);
    // Parses a payload and hands it on; a payload of problems only is the plugin's error.
    void consume(const QString& text, qint64 size);
    // The payloads consumed since the last time are all of this turn.
    void endTurn();
    QString expand(const QString& text) const;

    InstalledPlugin m_plugin;
    QString m_id;
    PluginWorkerReports& m_reports;
    Clock& m_clock;
    QSslConfiguration m_tls;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<ClockTimer> m_pollTimer;
    std::unique_ptr<PluginProcessSource> m_process;
    std::unique_ptr<PluginWebSocketSource> m_webSocket;
    PluginFloodGuard m_floodGuard;
    PluginDeliveryQueue m_queue;
    PluginItemLists m_items;
    bool m_disposed = false;
    // Polls overlap; one that completes after a later one was applied is stale.
    quint64 m_pollsStarted = 0;
    quint64 m_lastAppliedPoll = 0;
};

}  // namespace varnek
