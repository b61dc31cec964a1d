/*
 * Keeps one DMDATA channel running: start() leads to connectOnce(), which gets a ticket from the
 * REST client and opens a WebSocket, and channelReady() then subscribes to it. Incoming text
 * passes through handle(), the ordered queue m_reads and act(), which calls the telegram or status
 * callback. Failed attempts, channel errors, long silence and a closing server error lead to
 * scheduleReconnect(), which tears the channel down and sets one timer that returns to
 * connectOnce(). Late callbacks are sorted out by three shared members: m_disposed, m_channel and
 * m_reconnectTimer.
 */
#include "services/dmdata/dmdata_socket.h"

#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "async/alive_guard.h"
#include "async/deferred.h"
#include "async/in_order_results.h"
#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "net/tcp_keepalive.h"
#include "services/dmdata/dmdata_exception.h"
#include "services/dmdata/dmdata_protocol.h"
#include "services/dmdata/dmdata_socket_message.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcSocket, "varnek.dmdata.socket")

constexpr qint64 kFirstReconnectMs = 2'000;
constexpr qint64 kLastReconnectMs = 60'000;
constexpr int kMaxDoublings = 5;

// act() puts the socket id after this text, so both forms carry the prefix the gateway looks for.
// The texts below must not begin with it.
const QString kStatusConnected = QStringLiteral("已连接");
const QString kStatusFailed = QStringLiteral("连接失败，正在重连…");
const QString kStatusInterrupted = QStringLiteral("连接中断，正在重连…");
const QString kStatusClosed = QStringLiteral("连接已断开，正在重连…");

// Keep-alive probes for a connection the system sees go quiet: a network that drops it
// without a word still ends it within about two minutes.
constexpr int kKeepAliveIdleSeconds = 60;
constexpr int kKeepAliveIntervalSeconds = 10;
// 60 s of quiet plus 6 probes 10 s apart make 120 s.
constexpr int kKeepAliveProbes = 6;

}  // namespace

DmdataSocket::DmdataSocket(Clock& clock, DmdataApi& api, DmdataCapabilities capabilities,
                           TelegramCallback onTelegram, StatusCallback onStatus,
                           QSslConfiguration tls, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_api(api),
      m_capabilities(capabilities),
      m_onTelegram(std::move(onTelegram)),
      m_onStatus(std::move(onStatus)),
      m_tls(std::move(tls)),
      m_reads(std::make_unique<InOrderResults<std::optional<DmdataSocketMessage>>>(
          [this](std::optional<DmdataSocketMessage> message) {
              // An unreadable message arrives here as an empty optional and is dropped.
              if (message && !m_disposed) {
                  act(*message);
              }
          })) {}

DmdataSocket::~DmdataSocket() {
    // After an explicit dispose() the socket id is already -1, so the ticket is not closed twice.
    dispose();
}

qint64 DmdataSocket::reconnectDelayMs(int attempt) {
    // Attempt 3 gives 2000 << 3 = 16000 ms. From attempt 5 on the shift stays at 5 and gives
    // 64000, which the clamp cuts to 60000; without the bound a long outage would overflow the
    // shift.
    const qint64 delay = kFirstReconnectMs << std::min(attempt, kMaxDoublings);
    return std::clamp(delay, kFirstReconnectMs, kLastReconnectMs);
}

void DmdataSocket::start() {
    m_disposed = false;
    startUnawaited(QStringLiteral("dmdata socket: connect once"), connectOnce());
}

void DmdataSocket::dispose() {
    // Set before the teardown: dropping a channel still in its handshake fails the wait in
    // openChannel(), and the catch in connectOnce() must then see the flag and not reconnect.
    m_disposed = true;
    m_reconnectTimer.reset();
    teardownChannel();
    m_reads->clear();
    if (m_socketId >= 0) {
        startUnawaited(QStringLiteral("dmdata socket: close socket"),
                       m_api.closeSocket(m_socketId));
        m_socketId = -1;
    }
}

void DmdataSocket::report(const QString& status) {
    if (!m_disposed) {
        m_onStatus(status);
    }
}

QCoro::Task<void> DmdataSocket::connectOnce() {
    if (m_disposed) {
        co_return;
    }
    // This object may be destroyed during a co_await, so `alive` is tested before a member is read
    // after one.
    const AliveGuard alive(this);
    report(QString::fromUtf8(kConnectingText));
    QWebSocket* channel = nullptr;
    try {
        if (m_socketId >= 0) {
            const qint64 previous = m_socketId;
            // Cleared before the wait, so a dispose() during it does not close the same id again.
            m_socketId = -1;
            co_await m_api.closeSocket(previous);
            if (!alive || m_disposed) {
                co_return;
            }
        }
        // The REST client outlives this socket (its owner holds both), so a ticket that
        // arrives after the socket is gone can still be given back.
        DmdataApi& api = m_api;
        const DmdataSocketTicket ticket = co_await api.startSocket(m_capabilities);
        if (!alive || m_disposed) {
            // Dispose has come and gone: this ticket's socket would be left open.
            startUnawaited(QStringLiteral("dmdata socket: close socket"),
                           api.closeSocket(ticket.id));
            co_return;
        }
        if (ticket.url.isEmpty()) {
            throw DmdataException(QStringLiteral("socket.start 未返回 WebSocket URL"));
        }
        // Telegrams travel only encrypted, to the host that was asked, whatever the answer says.
        if (const QUrl url(ticket.url); !url.isValid() || url.scheme() != QLatin1String("wss")) {
            // Recorded before the throw, so the next attempt or dispose() closes the server-side
            // socket of this refused ticket.
            m_socketId = ticket.id;
            throw DmdataException(QStringLiteral("socket.start 返回的 WebSocket URL 不是 wss://"));
        }
        m_socketId = ticket.id;
        channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        channel->setSslConfiguration(m_tls);
        // Set before the wait, so dispose() can reach a channel still in its handshake and
        // channelReady() can tell it is the current one.
        m_channel = channel;
        co_await openChannel(channel, ticket.url);
    } catch (const std::exception& error) {
        // A null channel means the failure came before one was made. Otherwise m_channel must
        // still name it: teardownChannel() clears m_channel, so a channel already given up does
        // not report a second failure.
        if (alive && !m_disposed && (channel == nullptr || m_channel == channel)) {
            qCInfo(lcSocket).noquote() << "DMDATA connection failed:" << error.what();
            report(kStatusFailed);
            scheduleReconnect();
        }
        co_return;
    }
}

void DmdataSocket::channelReady(QWebSocket* channel) {
    // A channel that has lost its place is dropped without touching m_channel, which may name a
    // newer one.
    if (m_disposed || m_channel != channel) {
        channel->disconnect(this);
        channel->abort();
        channel->deleteLater();
        return;
    }
    // A finished handshake brings the next reconnect delay back to 2 s.
    m_attempts = 0;
    report(kStatusConnected);
    subscribe(channel);
    if (QAbstractSocket* transport = channel->findChild<QAbstractSocket*>()) {
        tcp_keepalive::enable(*transport, kKeepAliveIdleSeconds, kKeepAliveIntervalSeconds,
                              kKeepAliveProbes);
    }
    // Silence counts from the handshake; a time left from an earlier connection could make the
    // first check give up a live channel.
    heard();
    m_idleTimer = m_clock.createTimer();
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer.get(), &ClockTimer::timeout, this, &DmdataSocket::checkIdle);
    m_idleTimer->start(kServerPingIntervalMs);
}

void DmdataSocket::heard() {
    m_heardAtMs = m_clock.monotonicMs();
    m_probed = false;
}

// Messages do not restart the timer; each check works from m_heardAtMs. With the last message at
// 50 s, the check at 60 s sees 10 s of silence and waits 50 s more. At 110 s it sends a ping and
// waits 30 s, and at 140 s, after 90 s of silence, it reconnects.
void DmdataSocket::checkIdle() {
    const qint64 silentMs = m_clock.monotonicMs() - m_heardAtMs;
    if (silentMs >= kIdleLimitMs) {
        qCInfo(lcSocket) << "DMDATA channel silent for" << silentMs << "ms; reconnecting";
        report(kStatusInterrupted);
        scheduleReconnect();
        // scheduleReconnect() has released m_idleTimer, so the restart below must not be reached.
        return;
    }
    if (silentMs >= kServerPingIntervalMs && !m_probed && m_channel) {
        m_probed = true;
        m_channel->ping();
    }
    const qint64 nextCheckMs =
        silentMs >= kServerPingIntervalMs ? kIdleLimitMs : kServerPingIntervalMs;
    m_idleTimer->start(nextCheckMs - silentMs);
}

// Returns once the channel is connected and throws on an error, a disconnect, destruction or the
// time limit. The handlers hold `ready` by value, so it outlives this frame if a signal comes
// late.
QCoro::Task<void> DmdataSocket::openChannel(QWebSocket* channel, QString url) {
    const auto ready = Deferred<void>::create();
    const QPointer<QWebSocket> guarded(channel);
    const auto failWith = [ready, guarded] {
        const QString reason =
            guarded ? guarded->errorString() : QStringLiteral("WebSocket channel gone");
        ready->fail(std::make_exception_ptr(std::runtime_error(reason.toStdString())));
    };
    // Taken up at once: the server speaks first, before a resumed wait could listen.
    const QMetaObject::Connection connected =
        connect(channel, &QWebSocket::connected, this, [this, ready, channel] {
            if (ready->resolve()) {
                channelReady(channel);
            }
        });
    // The context here is the channel, not this: disconnect(this) in teardownChannel() leaves both
    // failure handlers in place, so an abort can still end the wait.
    const QMetaObject::Connection failed = connect(
        channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), channel, failWith);
    const QMetaObject::Connection ended =
        connect(channel, &QWebSocket::disconnected, channel, failWith);
    // Ends the wait at once when the channel is deleted, instead of at the time limit.
    connect(channel, &QObject::destroyed, [ready] {
        ready->fail(std::make_exception_ptr(std::runtime_error("WebSocket channel closed")));
    });
    const std::unique_ptr<ClockTimer> limit = m_clock.createTimer();
    limit->setSingleShot(true);
    QObject::connect(limit.get(), &ClockTimer::timeout, limit.get(), [ready] {
        ready->fail(std::make_exception_ptr(std::runtime_error("WebSocket not ready within 20 s")));
    });
    limit->start(kReadyLimitMs);

    QWebSocketHandshakeOptions options;
    options.setSubprotocols({QString::fromLatin1(dmdata_protocol::kSubprotocol)});
    channel->open(QNetworkRequest(QUrl(url)), options);
    // The exception is held back so that the handshake handlers come off on success and failure
    // alike.
    std::exception_ptr failure;
    try {
        co_await ready->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    // The channel may have been deleted during the wait, hence the check through the guarded
    // pointer.
    if (guarded) {
        QObject::disconnect(connected);
        QObject::disconnect(failed);
        QObject::disconnect(ended);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void DmdataSocket::subscribe(QWebSocket* channel) {
    connect(channel, &QWebSocket::textMessageReceived, this, &DmdataSocket::handle);
    connect(channel, &QWebSocket::pong, this, &DmdataSocket::heard);
    connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
        report(kStatusInterrupted);
        scheduleReconnect();
    });
    connect(channel, &QWebSocket::disconnected, this, [this] {
        if (!m_disposed) {
            report(kStatusClosed);
            scheduleReconnect();
        }
    });
}

void DmdataSocket::scheduleReconnect() {
    // One outage can show up as an error, a disconnect and a server message. A pending timer means
    // the reconnect is already arranged, and m_attempts must not grow again for it.
    if (m_disposed || m_reconnectTimer) {
        return;
    }
    const qint64 delay = reconnectDelayMs(m_attempts);
    ++m_attempts;
    teardownChannel();
    m_reconnectTimer = m_clock.createTimer();
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer.get(), &ClockTimer::timeout, this, [this] {
        // The timer is still signalling: it goes once control is back in the loop.
        m_reconnectTimer.release()->deleteLater();
        startUnawaited(QStringLiteral("dmdata socket: connect once"), connectOnce());
    });
    m_reconnectTimer->start(delay);
}

void DmdataSocket::teardownChannel() {
    if (m_idleTimer) {
        // The idle check may be what tears the channel down, inside the timer's own signal.
        m_idleTimer->stop();
        m_idleTimer.release()->deleteLater();
    }
    // Our handlers come off before abort(), so the signals it raises are not taken for a new
    // failure. Deletion is deferred because this may run inside one of the channel's own signals.
    if (QWebSocket* channel = m_channel.data()) {
        m_channel.clear();
        channel->disconnect(this);
        channel->abort();
        channel->deleteLater();
    }
}

void DmdataSocket::handle(const QString& text) {
    if (m_disposed) {
        return;
    }
    heard();
    // The worker gets its own copy of the text and calls a static function, so it needs nothing
    // from this object.
    if (text.size() > kWorkerMessageChars) {
        m_reads->addOnWorker([text] { return DmdataSocketMessage::read(text); });
    } else {
        m_reads->addReady(DmdataSocketMessage::read(text));
    }
}

void DmdataSocket::act(const DmdataSocketMessage& message) {
    switch (message.kind) {
        case DmdataSocketMessage::Kind::Start:
            report(kStatusConnected + QStringLiteral("（") + message.text + QStringLiteral("）"));
            break;
        case DmdataSocketMessage::Kind::Ping:
            send({{"type", "pong"}, {"pingId", message.text.toStdString()}});
            break;
        case DmdataSocketMessage::Kind::Error:
            report(QStringLiteral("服务端错误：") + message.text);
            // An error without the close flag is only reported and the channel stays up.
            if (message.close) {
                scheduleReconnect();
            }
            break;
        case DmdataSocketMessage::Kind::Data:
            if (message.telegram) {
                m_onTelegram(*message.telegram);
            }
            break;
    }
}

void DmdataSocket::send(const nlohmann::json& message) {
    // Without a channel the message is dropped, not queued.
    if (m_channel) {
        m_channel->sendTextMessage(QString::fromStdString(message.dump()));
    }
}

}  // namespace varnek
