#pragma once

#include <QByteArray>
#include <QHash>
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
class ClockTimer;

// One HTTP/1.1 request of a BoundedHttpServer; its connection closes after the answer.
class HttpServerRequest {
public:
    HttpServerRequest(Clock& clock, QTcpSocket* socket, QByteArray method, QByteArray target,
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
    QCoro::Task<void> respond(int status, QList<QPair<QByteArray, QByteArray>> headers = {},
                              QByteArray body = {});
    // Sends the status line and headers of an answer whose body runs until the connection
    // closes (no content length); false when the head has gone out already or the client has.
    bool startStream(int status, const QList<QPair<QByteArray, QByteArray>>& headers);
    // Writes one block of a streamed body (none when empty) and waits at most limitMs on the
    // clock for everything written to leave; false when the client has gone or the limit passed.
    QCoro::Task<bool> writeAndFlush(QByteArray block, qint64 limitMs);
    // Closes the connection, waiting at most 2 s for it to go.
    QCoro::Task<void> close();
    // Hands the connection, its head still unread, to a new owner (a WebSocket upgrade): it is
    // no longer the listener's, has no head limit and is not deleted when it ends; it still
    // counts against the caps while it lives. Null once answered, closed or gone.
    QTcpSocket* release();

private:
    Clock& m_clock;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_method;
    QByteArray m_target;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QHostAddress m_remote;
    bool m_headSent = false;
};

// A small HTTP/1.1 server: one request per connection, no compression, no
// request bodies; plain, or over TLS with a QSslServer, which hands over a
// connection once its handshake is done. A head that is not one of ours, or
// longer than 16 KiB, gets 400 and the connection closes. Whoever may reach it
// can connect, so what one can hold is bounded: a connection's whole head must arrive within 10 s
// of its accept (a byte now and then does not keep it open), and beyond 32 open connections, or 4
// from one address, a new one is closed as soon as it is accepted.
class BoundedHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(std::shared_ptr<HttpServerRequest>)>;
    static constexpr qint64 kHeadLimitMs = 10'000;
    static constexpr int kMaxConnections = 32;
    static constexpr int kMaxConnectionsPerAddress = 4;
    // How long accepting rests after the system refused one (no descriptors left, say).
    static constexpr qint64 kAcceptRestMs = 1'000;

    BoundedHttpServer(Clock& clock, Handler handler,
                      std::unique_ptr<QTcpServer> server = std::make_unique<QTcpServer>());
    ~BoundedHttpServer() override;

    // Listens on address at port, 0 for one the system picks; false when it cannot, with the
    // reason in listenError and listenErrorText.
    bool listen(const QHostAddress& address, quint16 port = 0);
    QAbstractSocket::SocketError listenError() const { return m_server->serverError(); }
    QString listenErrorText() const { return m_server->errorString(); }
    QHostAddress address() const { return m_server->serverAddress(); }
    quint16 port() const { return m_server->serverPort(); }
    // Stops listening and drops every open connection.
    void closeNow();

private:
    void accept();
    // Whether a connection from remote fits under both caps.
    bool hasRoomFor(const QHostAddress& remote) const;
    void admit(QTcpSocket* socket, const QHostAddress& remote);
    void refuse(QTcpSocket* socket);
    void forget(const QHostAddress& remote);
    void acceptFailed(QAbstractSocket::SocketError error);
    void readHead(QTcpSocket* socket);
    QCoro::Task<void> answerBadRequest(QTcpSocket* socket);

    Clock& m_clock;
    Handler m_handler;
    std::unique_ptr<QTcpServer> m_server;
    int m_open = 0;
    QHash<QHostAddress, int> m_openFrom;
    // Refusals since the server was last empty; only the first is logged.
    int m_refused = 0;
    std::unique_ptr<ClockTimer> m_acceptRest;
    bool m_acceptFailing = false;
};

}  // namespace varnek
