#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QTcpSocket;

namespace varnek {

class Clock;

// One HTTP/1.1 request of the LAN cache server; its connection closes after
// the answer.
class LanRequest {
public:
    LanRequest(Clock& clock, QTcpSocket* socket, QByteArray method, QByteArray target,
               QList<QPair<QByteArray, QByteArray>> headers);

    const QByteArray& method() const { return m_method; }
    // The request target as sent: path and any query.
    const QByteArray& target() const { return m_target; }
    QHostAddress remoteAddress() const { return m_remote; }
    // The first header of this name (case-insensitive), none when missing.
    std::optional<QByteArray> header(QByteArrayView name) const;
    bool headSent() const { return m_headSent; }

    // Sends the status line, the headers, a content length and the body, then
    // waits for it to leave (at most 2 s); failures of the connection are ignored.
    QCoro::Task<void> respond(int status, QList<QPair<QByteArray, QByteArray>> headers,
                              QByteArray body = {});
    // Closes the connection, waiting at most 2 s for it to go.
    QCoro::Task<void> close();

private:
    Clock& m_clock;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_method;
    QByteArray m_target;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QHostAddress m_remote;
    bool m_headSent = false;
};

// A small plain-HTTP/1.1 server: one request per connection, its head read
// within 10 s of idle, no compression, no request bodies.
class LanCacheServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(std::shared_ptr<LanRequest>)>;
    static constexpr qint64 kIdleMs = 10'000;

    LanCacheServer(Clock& clock, Handler handler);
    ~LanCacheServer() override;

    // Listens on address with a port the system picks; false when it cannot.
    bool listen(const QHostAddress& address);
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }
    // Stops listening and drops every open connection.
    void closeNow();

private:
    void accept();
    void readHead(QTcpSocket* socket);

    Clock& m_clock;
    Handler m_handler;
    QTcpServer m_server;
};

}  // namespace varnek
