#pragma once

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>
#include <nlohmann/json_fwd.hpp>

#include "services/dmdata/dmdata_api.h"
#include "services/dmdata/dmdata_socket_message.h"
#include "services/dmdata/telegrams/dmdata_telegram.h"

class QWebSocket;

namespace varnek {

class Clock;
class ClockTimer;
template <typename Result>
class InOrderResults;

// One realtime connection with DMDATA for fixed contracted kinds: a ticket
// from the REST client, a WebSocket speaking "dmdata.v2", pongs to the
// server's pings, and a reconnect with a growing delay whenever anything
// fails. A connection that stays silent past the server's ping interval is
// probed, and one silent past the idle limit is taken for dead. Messages are
// decoded in arrival order, large ones on a worker. It never holds two
// server-side sockets and never gives up until disposed; after dispose
// nothing more is reported.
class DmdataSocket : public QObject {
    Q_OBJECT
public:
    using TelegramCallback = std::function<void(const DmdataTelegram&)>;
    using StatusCallback = std::function<void(const QString&)>;

    static constexpr qint64 kReadyLimitMs = 20'000;
    // The server pings well within this; a connection quiet for as long gets a ping of ours.
    static constexpr qint64 kServerPingIntervalMs = 60'000;
    // Nothing heard for this long, not even the answer to our ping: the connection is dead.
    static constexpr qint64 kIdleLimitMs = kServerPingIntervalMs + 30'000;
    // Messages longer than this are decoded on a worker, so every telegram inflates off the UI
    // thread (a packed one may reach tens of megabytes); the short control messages (start,
    // ping, error) are read at once.
    static constexpr qsizetype kWorkerMessageChars = 1024;
    // The status while an attempt is under way; the gateway reads "connected"
    // from the prefix "已连接", which this text must not carry.
    static constexpr auto kConnectingText = "正在连接 DMDATA…";

    // tls: the trust for wss addresses.
    DmdataSocket(Clock& clock, DmdataApi& api, DmdataCapabilities capabilities,
                 TelegramCallback onTelegram, StatusCallback onStatus,
                 QSslConfiguration tls = QSslConfiguration::defaultConfiguration(),
                 QObject* parent = nullptr);
    ~DmdataSocket() override;

    void start();
    void dispose();

    // The wait before reconnect attempt n (from 0): 2, 4, 8, 16, 32, then 60 s.
    static qint64 reconnectDelayMs(int attempt);

private:
    QCoro::Task<void> connectOnce();
    QCoro::Task<void> openChannel(QWebSocket* channel, QString url);
    // The channel is open: it becomes the connection unless disposed or replaced meanwhile.
    void channelReady(QWebSocket* channel);
    void subscribe(QWebSocket* channel);
    void scheduleReconnect();
    void teardownChannel();
    void handle(const QString& text);
    void act(const DmdataSocketMessage& message);
    // Something came from the server: the connection lives.
    void heard();
    void checkIdle();
    void send(const nlohmann::json& message);
    void report(const QString& status);

    Clock& m_clock;
    DmdataApi& m_api;
    const DmdataCapabilities m_capabilities;
    TelegramCallback m_onTelegram;
    StatusCallback m_onStatus;
    QSslConfiguration m_tls;
    QPointer<QWebSocket> m_channel;
    std::unique_ptr<ClockTimer> m_reconnectTimer;
    std::unique_ptr<ClockTimer> m_idleTimer;
    std::unique_ptr<InOrderResults<std::optional<DmdataSocketMessage>>> m_reads;
    qint64 m_heardAtMs = 0;
    bool m_probed = false;
    bool m_disposed = false;
    qint64 m_socketId = -1;
    int m_attempts = 0;
};

}  // namespace varnek
