/*
 * Accepts connections under a total and a per-address cap, waits a limited time for each request
 * head, and passes the parsed request to the handler, which answers through the request object. An
 * admitted socket stays a child of the listener and carries its own head timer as a child, so
 * closing the server or deleting the socket clears up both. Request objects hold the socket only
 * weakly and test it again after each wait, since it can be deleted while a coroutine is
 * suspended. The head goes out at most once per request, and m_headSent records that.
 */
#include "net/bounded_http_server.h"

#include <QDebug>
#include <QTcpSocket>

#include <memory>
#include <utility>

#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "net/http_reason_phrase.h"
#include "net/http_request_head.h"
#include "net/socket_wait.h"

namespace varnek {

namespace {

// Used twice over: for an answer to leave the socket, and then for the connection to close.
constexpr qint64 kAnswerFlushLimitMs = 2'000;

QByteArray reasonOf(int status) {
    return http_reason_phrase::of(status).value_or(QStringLiteral("Error")).toLatin1();
}

}  // namespace

// The peer address is copied here, so remoteAddress() still answers after the socket has gone.
HttpServerRequest::HttpServerRequest(Clock& clock, QTcpSocket* socket, QByteArray method,
                                     QByteArray target,
                                     QList<QPair<QByteArray, QByteArray>> headers)
    : m_clock(clock),
      m_socket(socket),
      m_method(std::move(method)),
      m_target(std::move(target)),
      m_headers(std::move(headers)),
      m_remote(socket->peerAddress()) {}

std::optional<QByteArray> HttpServerRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

QCoro::Task<void> HttpServerRequest::respond(int status,
                                             QList<QPair<QByteArray, QByteArray>> headers,
                                             QByteArray body) {
    // The length is added after the caller's own headers, so callers leave it out. When
    // startStream() refuses, nothing is written and the body is dropped.
    headers.append({"content-length", QByteArray::number(body.size())});
    if (startStream(status, headers)) {
        co_await writeAndFlush(std::move(body), kAnswerFlushLimitMs);
    }
}

bool HttpServerRequest::startStream(int status,
                                    const QList<QPair<QByteArray, QByteArray>>& headers) {
    if (!m_socket || m_headSent) {
        return false;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    for (const auto& [key, value] : headers) {
        head += key + ": " + value + "\r\n";
    }
    head += "connection: close\r\n\r\n";
    // Set before the write, so a second answer on the same request is turned away, and
    // writeAndFlush() accepts body blocks from now on.
    m_headSent = true;
    m_socket->write(head);
    return true;
}

QCoro::Task<bool> HttpServerRequest::writeAndFlush(QByteArray block, qint64 limitMs) {
    if (!m_socket || !m_headSent) {
        co_return false;
    }
    if (!block.isEmpty()) {
        m_socket->write(block);
    }
    // One deadline covers the whole flush, however many partial writes it takes. With a limit of
    // 2000 ms and a first wait of 500 ms, the next wait gets 1500 ms.
    const qint64 deadline = m_clock.monotonicMs() + limitMs;
    while (m_socket && m_socket->bytesToWrite() > 0) {
        const qint64 left = deadline - m_clock.monotonicMs();
        if (left <= 0 ||
            co_await socket_wait::next(m_clock, m_socket, socket_wait::Event::BytesWritten, left) !=
                socket_wait::Outcome::Happened) {
            co_return false;
        }
    }
    // An empty write buffer does not prove that the client is still there, so the connection state
    // decides the answer.
    co_return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QTcpSocket* HttpServerRequest::release() {
    if (!m_socket || m_headSent) {
        return nullptr;
    }
    QTcpSocket* socket = m_socket;
    // With the pointer cleared, a later respond() or close() on this request leaves the new
    // owner's socket alone.
    m_socket.clear();
    m_headSent = true;
    // Taken out of the server whole: no longer its child (closeNow would delete it under its new
    // owner), no longer watched by the listener, its head limit gone and its end no longer ours.
    if (QObject* listener = socket->parent()) {
        // The parent is the QTcpServer, not the BoundedHttpServer. The counting connections made
        // in admit() have the latter as receiver, so they survive and the socket is still counted.
        socket->disconnect(listener);
        listener->disconnect(socket);
    }
    socket->setParent(nullptr);
    delete socket->findChild<ClockTimer*>();
    QObject::disconnect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    return socket;
}

QCoro::Task<void> HttpServerRequest::close() {
    if (!m_socket) {
        co_return;
    }
    m_socket->disconnectFromHost();
    // With nothing left to send, the socket can be unconnected at once and no further signal would
    // come, so the wait is skipped.
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) {
        co_await socket_wait::next(m_clock, m_socket, socket_wait::Event::Disconnected,
                                   kAnswerFlushLimitMs);
    }
    // Reached after a clean end as well as after the time limit. In the second case abort() drops
    // whatever is still unsent.
    if (m_socket) {
        m_socket->abort();
        m_socket->deleteLater();
    }
}

BoundedHttpServer::BoundedHttpServer(Clock& clock, Handler handler,
                                     std::unique_ptr<QTcpServer> server)
    : m_clock(clock), m_handler(std::move(handler)), m_server(std::move(server)) {
    connect(m_server.get(), &QTcpServer::newConnection, this, &BoundedHttpServer::accept);
    // A TLS server queues a connection only once its handshake is done, after newConnection.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &BoundedHttpServer::accept);
    connect(m_server.get(), &QTcpServer::acceptError, this, &BoundedHttpServer::acceptFailed);
}

BoundedHttpServer::~BoundedHttpServer() {
    closeNow();
}

bool BoundedHttpServer::listen(const QHostAddress& address, quint16 port) {
    return m_server->listen(address, port);
}

void BoundedHttpServer::closeNow() {
    // A rest still running would otherwise call resumeAccepting() on a server that has been
    // closed.
    m_acceptRest.reset();
    m_server->close();
    // The connections are the server's children: dropping them aborts them.
    const QList<QTcpSocket*> open = m_server->findChildren<QTcpSocket*>();
    for (QTcpSocket* socket : open) {
        socket->abort();
        delete socket;
    }
}

void BoundedHttpServer::accept() {
    // Two signals lead here and one may stand for several connections, so the queue is emptied
    // each time. Finding it empty is normal.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_acceptFailing = false;
        const QHostAddress remote = socket->peerAddress();
        if (hasRoomFor(remote)) {
            admit(socket, remote);
        } else {
            refuse(socket);
        }
    }
}

bool BoundedHttpServer::hasRoomFor(const QHostAddress& remote) const {
    // An address not in the hash counts as 0. With 31 open, 3 of them from this address, one more
    // fits and brings the counts to 32 and 4; after that the next is refused.
    return m_open < kMaxConnections && m_openFrom.value(remote) < kMaxConnectionsPerAddress;
}

void BoundedHttpServer::refuse(QTcpSocket* socket) {
    if (m_refused++ == 0) {
        qInfo().noquote() << "HTTP server full: refusing connections from"
                          << socket->peerAddress().toString() << "and others until it empties";
    }
    // This socket was never admitted, so neither count has to be lowered.
    socket->abort();
    delete socket;
}

void BoundedHttpServer::admit(QTcpSocket* socket, const QHostAddress& remote) {
    ++m_open;
    ++m_openFrom[remote];
    // Counted out as soon as it is closed, however that comes (answered, timed out, dropped by
    // closeNow, ended by the peer), and at the latest when it goes.
    const auto counted = std::make_shared<bool>(true);
    // All copies of this lambda share one flag. An aborted socket reports its unconnected state
    // and later its destruction, yet m_open drops only by one, for example from 5 to 4 and not to
    // 3.
    const auto countOut = [this, remote, counted] {
        if (std::exchange(*counted, false)) {
            forget(remote);
        }
    };
    connect(socket, &QAbstractSocket::stateChanged, this,
            [countOut](QAbstractSocket::SocketState state) {
                if (state == QAbstractSocket::UnconnectedState) {
                    countOut();
                }
            });
    connect(socket, &QObject::destroyed, this, countOut);
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    // Set once: the whole head must arrive within the limit, however it trickles in.
    auto limit = m_clock.createTimer();
    limit->setSingleShot(true);
    // Ownership passes from the unique_ptr to the socket. readHead() and release() find the timer
    // again as the socket's child.
    ClockTimer* timer = limit.release();
    timer->setParent(socket);
    connect(timer, &ClockTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QIODevice::readyRead, socket, [this, socket] { readHead(socket); });
    timer->start(kHeadLimitMs);
    // Bytes that came in before readyRead was connected raise no signal here, so they are read at
    // once.
    if (socket->bytesAvailable() > 0) {
        readHead(socket);
    }
}

void BoundedHttpServer::forget(const QHostAddress& remote) {
    --m_open;
    // An address leaves the hash with its last connection, so the hash holds entries only for
    // addresses with open connections.
    if (--m_openFrom[remote] <= 0) {
        m_openFrom.remove(remote);
    }
    if (m_open == 0) {
        m_refused = 0;
    }
}

void BoundedHttpServer::acceptFailed(QAbstractSocket::SocketError error) {
    // The server has stopped accepting; a system short of descriptors may have some again soon.
    // Said once until a connection is accepted again, however often the rest ends in failure.
    if (!std::exchange(m_acceptFailing, true)) {
        qWarning().noquote() << "HTTP server cannot accept connections:" << m_server->errorString()
                             << "(" << error << "); trying again every" << kAcceptRestMs << "ms";
    }
    // A rest already running will resume accepting, so further failures neither restart nor
    // lengthen it.
    if (m_acceptRest) {
        return;
    }
    m_acceptRest = m_clock.createTimer();
    m_acceptRest->setSingleShot(true);
    connect(m_acceptRest.get(), &ClockTimer::timeout, this, [this] {
        // The timer is still emitting its signal, so it is deleted later and not here. Releasing
        // it also empties m_acceptRest, which lets the next failure start a new rest.
        m_acceptRest.release()->deleteLater();
        m_server->resumeAccepting();
    });
    m_acceptRest->start(kAcceptRestMs);
}

void BoundedHttpServer::readHead(QTcpSocket* socket) {
    // Peeking leaves the bytes in the socket, so each readyRead parses the head again from its
    // first byte until it is complete or refused.
    HttpHeadReading reading =
        http_request_head::read(socket->peek(http_request_head::kLookaheadBytes));
    if (reading.outcome == HttpHeadReading::Outcome::NeedMore) {
        return;
    }
    // The head is taken: the answer owns the connection from here. The head stays unread, so
    // that an upgrade can read it again; no request of ours has a body behind it.
    disconnect(socket, &QIODevice::readyRead, socket, nullptr);
    if (ClockTimer* timer = socket->findChild<ClockTimer*>()) {
        // From here the head limit can no longer abort the connection, however long the handler
        // takes to answer.
        timer->stop();
    }
    if (reading.outcome == HttpHeadReading::Outcome::Refused) {
        startUnawaited(QStringLiteral("HTTP server: bad request answer"), answerBadRequest(socket));
        return;
    }
    HttpRequestHead& head = reading.head;
    m_handler(std::make_shared<HttpServerRequest>(m_clock, socket, std::move(head.method),
                                                  std::move(head.target), std::move(head.headers)));
}

QCoro::Task<void> BoundedHttpServer::answerBadRequest(QTcpSocket* socket) {
    // The request lives in the coroutine's frame until the connection is closed. Method, target
    // and headers stay empty because the answer needs only the socket.
    HttpServerRequest request(m_clock, socket, {}, {}, {});
    co_await request.respond(400);
    co_await request.close();
}

}  // namespace varnek
