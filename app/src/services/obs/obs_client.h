#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "async/deferred.h"
#include "services/obs/obs_message.h"

class QWebSocket;

namespace varnek {

class Clock;

// One connection to OBS Studio over obs-websocket version 5: greeting,
// identification (with the password proof when OBS asks for it), numbered
// requests and server events. A client serves one connection: after teardown it
// is spent, and the next attempt makes a new client.
class ObsClient final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kOpenTimeoutMs = 5'000;
    static constexpr qint64 kIdentifyTimeoutMs = 5'000;
    static constexpr qint64 kRequestTimeoutMs = 8'000;

    // Nothing is opened until connect.
    ObsClient(QString host, int port, QString password, Clock& clock);
    ~ObsClient() override;

    // Opens the socket and completes once OBS has confirmed the identification.
    // Fails with ObsException ("already connected", "timeout", "authentication
    // failed" with code 4009, "closed", the socket's error text).
    QCoro::Task<void> connect();

    // Sends one request and answers its response data (an object). Fails with
    // ObsException: "not connected", "<type>: <comment or failed>" with the status
    // code, "<type>: timeout", "connection lost".
    QCoro::Task<nlohmann::json> request(QString requestType,
                                        std::optional<nlohmann::json> requestData = std::nullopt);

    // Tears the connection down; safe to call in any state and more than once.
    void close();

    bool isConnected() const { return m_connected; }
    // True once the connection has been torn down; `done` has then been emitted.
    bool isDone() const { return m_done; }

Q_SIGNALS:
    // A server event; only while the connection is up (a late listener misses earlier ones).
    void serverEvent(const ObsEvent& event);
    // The connection was torn down, for whatever reason. No event follows.
    void done();

private:
    void handleFrame(const QString& text);
    void forgetPending(const QString& requestId);
    void sendIdentify(const std::optional<ObsMessage::Authentication>& authentication);
    void endConnection(const QString& reason);
    void tearDown();

    QString m_host;
    int m_port;
    QString m_password;
    Clock& m_clock;
    QPointer<QWebSocket> m_socket;
    std::shared_ptr<Deferred<void>> m_opened;
    std::shared_ptr<Deferred<void>> m_identified;
    std::map<QString, std::shared_ptr<Deferred<nlohmann::json>>> m_pending;
    qint64 m_requestCounter = 0;
    bool m_connected = false;
    bool m_done = false;
};

}  // namespace varnek
