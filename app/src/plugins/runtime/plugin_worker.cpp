/*
 * Runs one plugin's transport and turns what it delivers into messages, log lines and errors for
 * the reports object. File and HTTP are polled: start runs pollOnce, a timer repeats it, and the
 * payload from fetch goes to consume. A process streams its lines straight into consume, while
 * WebSocket events pass through m_queue and come back in takeQueued. consume only reports;
 * messages enter m_items through apply. m_disposed is shared by these paths and drops late
 * deliveries, and the polling coroutines also hold an AliveGuard because the worker may be
 * destroyed while they are suspended.
 */
#include "plugins/runtime/plugin_worker.h"

#include <QStringList>

#include <exception>
#include <limits>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "net/network_http_client.h"
#include "plugins/runtime/plugin_file_source.h"
#include "plugins/runtime/plugin_http_source.h"
#include "plugins/runtime/plugin_process_source.h"
#include "plugins/runtime/plugin_template.h"
#include "plugins/runtime/plugin_websocket_source.h"

namespace varnek {

// m_id is read from m_plugin because the parameter has already been moved from; this relies on
// m_plugin being declared before m_id.
PluginWorker::PluginWorker(InstalledPlugin plugin, PluginWorkerReports& reports, Clock& clock,
                           QSslConfiguration tls)
    : m_plugin(std::move(plugin)),
      m_id(m_plugin.manifest.id),
      m_reports(reports),
      m_clock(clock),
      m_tls(std::move(tls)),
      m_queue([this](const PluginDeliveryQueue::Entry& entry) { takeQueued(entry); },
              [this] { endTurn(); }) {}

PluginWorker::~PluginWorker() {
    if (m_http) {
        m_http->close();
    }
}

qint64 PluginWorker::pollPeriodMs(qint64 intervalSeconds) {
    // The largest number of seconds whose milliseconds still fit in 64 bits, so the clamp has to
    // come before the multiplication. An interval of 2 becomes 2000 and is raised to 5000; 60
    // becomes 60000.
    constexpr qint64 kLongest = std::numeric_limits<qint64>::max() / 1000;
    return std::max(kMinPollPeriodMs, std::min(intervalSeconds, kLongest) * 1000);
}

QCoro::Task<void> PluginWorker::start() {
    const PluginTransport& transport = m_plugin.manifest.transport;
    if (transport.type == PluginTransportType::websocket) {
        connectWebSocket();
        co_return;  // the channel streams: no timer
    }
    // Created before the first poll because fetch dereferences m_http.
    if (transport.type == PluginTransportType::http) {
        m_http = std::make_unique<NetworkHttpClient>(m_tls);
    }
    // Taken before the first suspension. After resuming, the guard must be tested ahead of
    // m_disposed, since a destroyed worker has no members left to read.
    const AliveGuard alive(this);
    if (transport.type == PluginTransportType::process) {
        co_await startProcess();
    } else {
        co_await pollOnce();
    }
    if (!alive || m_disposed) {
        co_return;
    }
    // Created once the first poll or the process start has finished, so the first tick comes a
    // full period after that. If startProcess throws, no timer exists.
    m_pollTimer = m_clock.createTimer();
    connect(m_pollTimer.get(), &ClockTimer::timeout, this, [this] {
        if (!m_disposed) {
            startPoll();
        }
    });
    m_pollTimer->start(pollPeriodMs(transport.intervalSeconds));
}

void PluginWorker::startPoll() {
    // A tick does not wait for the poll before it: a slow server costs only its own polls.
    startUnawaited(QStringLiteral("plugin poll"), pollOnce());
}

QCoro::Task<void> PluginWorker::pollOnce() {
    if (m_disposed) {
        co_return;
    }
    // For a running process a tick is all a poll does; its output arrives through the handlers set
    // in startProcess.
    if (m_process) {
        m_process->tick();
        co_return;
    }
    // start gives a WebSocket no timer, so a poll requested here means reconnecting now.
    if (m_plugin.manifest.transport.type == PluginTransportType::websocket) {
        connectWebSocket();
        co_return;
    }
    const AliveGuard alive(this);
    // Numbers the polls in starting order. If polls 1 and 2 overlap and 2 finishes first,
    // m_lastAppliedPoll becomes 2, and poll 1 is then dropped because 1 < 2. A poll whose fetch
    // throws leaves the mark alone, so an older one still under way can be applied.
    const quint64 poll = ++m_pollsStarted;
    try {
        const PluginPayload payload = co_await fetch();
        if (!alive || m_disposed || poll < m_lastAppliedPoll) {
            co_return;
        }
        m_lastAppliedPoll = poll;
        consume(payload.text, payload.size);
        endTurn();
    } catch (const PluginTransportError& error) {
        if (alive && !m_disposed) {
            m_reports.onWorkerError(m_id, error.text());
        }
    } catch (const std::exception& error) {
        if (alive && !m_disposed) {
            m_reports.onWorkerError(m_id, QString::fromUtf8(error.what()));
        }
    }
}

QCoro::Task<PluginPayload> PluginWorker::fetch() {
    const PluginTransport& transport = m_plugin.manifest.transport;
    if (transport.type == PluginTransportType::file) {
        co_return co_await plugin_file_source::read(m_plugin.directory,
                                                    transport.file.value_or(QString()));
    }
    PluginHttpRequest request;
    // Expanded anew for each request, so templates see the current clock time and configuration.
    request.url = QUrl(expand(transport.url.value_or(QString())));
    request.post = transport.method == QStringLiteral("POST");
    for (auto header = transport.headers.cbegin(); header != transport.headers.cend(); ++header) {
        // Header values are expanded as templates; the names are taken as written in the manifest.
        request.headers.append({header.key(), expand(header.value())});
    }
    if (transport.body) {
        request.body = expand(*transport.body);
    }
    request.timeoutSeconds = transport.timeoutSeconds;
    co_return co_await plugin_http_source::fetch(*m_http, m_clock, std::move(request),
                                                 m_plugin.manifest.permissions);
}

QCoro::Task<void> PluginWorker::startProcess() {
    const PluginTransport& transport = m_plugin.manifest.transport;
    // Trimmed after expansion, so a template that yields nothing but spaces also counts as an
    // empty command.
    const QString command = expand(transport.command.value_or(QString())).trimmed();
    if (command.isEmpty()) {
        throw PluginTransportError(QStringLiteral("transport.command 为空"));
    }
    const QString program = PluginProcessSource::resolveProgram(command, m_plugin.directory);
    QStringList arguments;
    for (const QString& argument : transport.args) {
        // Each argument is expanded on its own and stays one list entry, even when a configured
        // value contains spaces.
        arguments.append(expand(argument));
    }
    // The program's lines come a few per turn and only as fast as they are taken: each is
    // taken at once.
    const auto reportError = [this](const QString& text) {
        if (!m_disposed) {
            m_reports.onWorkerError(m_id, text);
        }
    };
    // Stored before start is awaited, so stopStream and dispose can reach the process while it is
    // still starting.
    m_process = std::make_unique<PluginProcessSource>(PluginProcessSource::Handlers{
        .line =
            [this](const QString& line) {
                // m_disposed is tested first: floods() counts the line and may report an error,
                // neither of which should happen after disposal. Output lines and warnings share
                // the same flood guard.
                if (!m_disposed && !floods()) {
                    consume(line, line.size());
                }
            },
        .warning =
            [this](const QString& line) {
                if (!m_disposed && !floods()) {
                    m_reports.onWorkerLog(m_id, {PluginLogLevel::warning, line});
                }
            },
        .failure = reportError,
        .stopped = reportError,
        .turnTaken = [this] { endTurn(); },
    });
    co_await m_process->start(program, arguments, m_plugin.directory);
}

void PluginWorker::connectWebSocket() {
    if (m_disposed) {
        return;
    }
    // An existing source is reused, together with the URL that was expanded when it was created.
    if (m_webSocket) {
        m_webSocket->connectNow();
        return;
    }
    const QUrl url(expand(m_plugin.manifest.transport.url.value_or(QString())));
    // The host is checked after expansion, because a configured value can change it. A refusal
    // leaves m_webSocket null, so the next call expands and checks the URL again.
    if (!m_plugin.manifest.permissions.allowsHost(url.host())) {
        m_reports.onWorkerError(m_id, QStringLiteral("WebSocket 主机不在白名单内"));
        return;
    }
    m_webSocket = std::make_unique<PluginWebSocketSource>(
        url, m_tls, m_clock,
        PluginWebSocketSource::Handlers{
            // Open before the first message: the plugin is live once its channel is.
            .opening =
                [this] {
                    // The direct report bypasses the queue and therefore has to end its own turn.
                    // Waiting entries must not be overtaken, so otherwise an empty payload joins
                    // the end of the queue.
                    if (m_queue.isEmpty()) {
                        m_reports.onMessages(m_id, {}, 0);
                        endTurn();
                    } else {
                        queue({PluginDeliveryQueue::Entry::Kind::payload});  // after the old news
                    }
                },
            .message = [this](const QString& text) { takeWebSocketMessage(text); },
            .failure =
                [this](const QString& text) {
                    queue({PluginDeliveryQueue::Entry::Kind::error, text});
                },
        });
    m_webSocket->connectNow();
}

void PluginWorker::takeWebSocketMessage(const QString& text) {
    // The flood guard runs before the size check, so oversized messages are counted too.
    if (m_disposed || floods()) {
        return;
    }
    if (text.size() > kMaxPluginPayloadBytes) {
        // Queued rather than reported directly, which keeps the error behind the messages that
        // came before it. The channel stays open.
        queue({PluginDeliveryQueue::Entry::Kind::error, QStringLiteral("WebSocket 报文超过上限")});
        return;
    }
    queue({PluginDeliveryQueue::Entry::Kind::payload, text, text.size()});
}

void PluginWorker::queue(PluginDeliveryQueue::Entry entry) {
    if (!m_disposed && !m_queue.push(std::move(entry))) {
        stopStream(QStringLiteral("插件输出过多，已停止"));
    }
}

bool PluginWorker::floods() {
    if (!m_floodGuard.floods(m_clock.monotonicMs())) {
        return false;
    }
    stopStream(QStringLiteral("插件输出过多，已停止"));
    return true;
}

// The transport is stopped before the queue is cleared, so a closed WebSocket cannot add entries
// afterwards. The error is reported directly, not through the queue. Because close() is final, a
// later connectNow does nothing.
void PluginWorker::stopStream(const QString& error) {
    if (m_process) {
        m_process->kill();
    }
    if (m_webSocket) {
        m_webSocket->close();
    }
    m_queue.clear();
    m_reports.onWorkerError(m_id, error);
}

void PluginWorker::takeQueued(const PluginDeliveryQueue::Entry& entry) {
    // dispose does not clear m_queue, so entries still waiting at that point are dropped here.
    if (m_disposed) {
        return;
    }
    switch (entry.kind) {
        case PluginDeliveryQueue::Entry::Kind::payload:
            consume(entry.text, entry.size);
            break;
        case PluginDeliveryQueue::Entry::Kind::warning:
            m_reports.onWorkerLog(m_id, {PluginLogLevel::warning, entry.text});
            break;
        case PluginDeliveryQueue::Entry::Kind::error:
            m_reports.onWorkerError(m_id, entry.text);
            break;
    }
}

void PluginWorker::consume(const QString& text, qint64 size) {
    if (m_disposed) {
        return;
    }
    QStringList warnings;
    const QList<PluginMessage> messages = PluginMessage::parseText(text.toUtf8(), warnings);
    for (const QString& warning : warnings) {
        m_reports.onWorkerLog(m_id, {PluginLogLevel::warning, warning});
    }
    // No messages but some warnings means nothing usable arrived, which is an error. No messages
    // and no warnings is still a delivery and is reported as an empty list; when both are present,
    // the warnings are logged and the messages delivered.
    if (messages.isEmpty() && !warnings.isEmpty()) {
        m_reports.onWorkerError(m_id, QStringLiteral("报文无法解析：") + warnings.first());
        return;
    }
    m_reports.onMessages(m_id, messages, size);
}

void PluginWorker::endTurn() {
    if (!m_disposed) {
        m_reports.onTurnTaken(m_id);
    }
}

void PluginWorker::apply(const PluginMessage& message) {
    for (const PluginLogData& line : m_items.apply(message, m_plugin.manifest)) {
        m_reports.onWorkerLog(m_id, line);
    }
}

QCoro::Task<void> PluginWorker::dispose() {
    // Set before anything is stopped, so output that arrives while the process is being awaited is
    // ignored. The worker must stay alive until this coroutine finishes, as m_http is read after
    // the await.
    m_disposed = true;
    m_pollTimer.reset();
    if (m_webSocket) {
        m_webSocket->close();
    }
    if (m_process) {
        co_await m_process->stop();
    }
    if (m_http) {
        m_http->close();
    }
}

QString PluginWorker::expand(const QString& text) const {
    return plugin_template::expandTemplate(text, m_plugin.resolvedConfig(), m_plugin.directory,
                                           m_clock.nowMs());
}

}  // namespace varnek
