// The LAN side of the cache: answering neighbours and fetching from them.

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QUrl>

#include "clock/clock.h"
#include "crypto/ed25519_key_pair.h"
#include "io/format_error.h"
#include "net/bounded_http_server.h"
#include "net/http_errors.h"
#include "net/socket_wait.h"
#include "services/feed/catalog_encoding.h"
#include "services/peers/cache_bytes.h"
#include "services/peers/peer_cache.h"

namespace varnek {

namespace {

// Applied separately to connecting, sending the request and receiving the answer's head, so a
// fetch can spend about 840 ms before the body begins.
constexpr qint64 kLanStepLimitMs = 280;
// Restarts with each wait for body data: it limits silence, not the length of the whole transfer.
constexpr qint64 kLanBodyIdleMs = 2'000;
constexpr qsizetype kMaxLanTicketChars = 1'024;
// A peer's answer head, its blank line included.
constexpr qsizetype kMaxLanAnswerHead = 16 * 1024;
constexpr int kMinLanPort = 1'024;
constexpr int kMaxLanPort = 65'535;

// The status and content length of an answer's head; status 0 when unreadable.
struct LanAnswerHead {
    int status = 0;
    std::optional<qint64> contentLength;
};

// Splits at line feeds and trims away the carriage returns, so "HTTP/1.1 200 OK" gives 200. A
// status that is not a number reads as 0, because toInt returns 0 on failure.
LanAnswerHead lanAnswerHead(const QByteArray& head) {
    LanAnswerHead read;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.")) {
        return read;
    }
    bool ok = false;
    read.status = statusLine[1].toInt(&ok);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 &&
            line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0) {
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (ok && length >= 0) {
                // A negative or unreadable length is passed over, and of several valid ones the
                // last counts.
                read.contentLength = length;
            }
        }
    }
    return read;
}

// Closes the fetch's socket whichever way the fetch ends.
struct AbortOnExit {
    QTcpSocket& socket;
    ~AbortOnExit() { socket.abort(); }
};

}  // namespace

// Answers one request in two stages. Whatever can be judged without the ticket's content gets a
// 404 that does not say which check failed; after that authorized() decides between the payload
// and a 403.
QCoro::Task<void> PeerCache::handle(std::shared_ptr<HttpServerRequest> request) {
    // Keeps the cache alive across the waits below, even if its other holders let go meanwhile.
    const std::shared_ptr<PeerCache> self = shared_from_this();
    prune();
    const QByteArray target = request->target();
    const QList<QByteArray> segments = target.split('/');
    // "/cache/" and a hash split into three parts, the first empty because the target starts with
    // a slash.
    const bool wellFormed = !target.contains('?') && segments.size() == 3 &&
                            segments[0].isEmpty() && segments[1] == "cache" &&
                            peer_cache::isHash(QString::fromLatin1(segments[2]));
    const QString remote = request->remoteAddress().toString();
    const QString own = m_server ? m_server->address().toString() : QString();
    if (m_activeServes >= kMaxConcurrentServes || request->method() != "GET" || !wellFormed ||
        !m_server || !m_network.sameSubnet(remote, own)) {
        co_await request->respond(404);
        co_await request->close();
        co_return;
    }
    const QString hash = QString::fromLatin1(segments[2]);
    const std::optional<QByteArray> ticket = request->header("x-varnek-ticket");
    const std::optional<QByteArray> proof = request->header("x-varnek-proof");
    if (!m_entries.contains(hash) || !ticket || !proof) {
        co_await request->respond(404);
        co_await request->close();
        co_return;
    }
    // Nothing suspends between the limit check above and this line when a request passes, so two
    // requests on the UI thread cannot both take the last place.
    ++m_activeServes;
    bool failed = false;
    try {
        QCoro::Task<std::optional<QByteArray>> authorizing =
            authorized(hash, QString::fromLatin1(*ticket), QString::fromLatin1(*proof));
        const std::optional<QByteArray> payload = co_await std::move(authorizing);
        if (!payload) {
            co_await request->respond(403);
        } else {
            QList<QPair<QByteArray, QByteArray>> headers;
            headers.append({QByteArray("content-type"), QByteArray("application/octet-stream")});
            headers.append({QByteArray("cache-control"), QByteArray("no-store")});
            co_await request->respond(200, std::move(headers), *payload);
        }
    } catch (...) {
        // C++ forbids co_await inside a catch block, so the failure is only noted here and
        // answered below.
        failed = true;
    }
    // Once a head has gone out no second answer can follow it; the connection is then just closed.
    if (failed && !request->headSent()) {
        co_await request->respond(403);
    }
    --m_activeServes;
    co_await request->close();
}

// Fetches one payload from a neighbour and returns it only at the size the descriptor announced.
// Nothing here checks the content: the hash serves only to name the resource in the request. A bad
// descriptor or answer throws FormatError, a slow peer HttpTimeoutError.
QCoro::Task<QByteArray> PeerCache::fetch(nlohmann::json descriptor, QString hash, qint64 bytes,
                                         std::shared_ptr<const Ed25519KeyPair> keyPair) {
    const std::shared_ptr<PeerCache> self = shared_from_this();
    const auto endpoint = descriptor.find("endpoint");
    const auto ticket = descriptor.find("ticket");
    if (endpoint == descriptor.end() || !endpoint->is_object() || ticket == descriptor.end() ||
        !ticket->is_string() ||
        QString::fromStdString(ticket->get<std::string>()).size() > kMaxLanTicketChars) {
        throw FormatError("Cache peer");
    }
    const auto host = endpoint->find("host");
    const auto port = endpoint->find("port");
    const QString hostText = host != endpoint->end() && host->is_string()
                                 ? QString::fromStdString(host->get<std::string>())
                                 : QString();
    const bool portOk = port != endpoint->end() && port->is_number_integer() &&
                        port->get<qint64>() >= kMinLanPort && port->get<qint64>() <= kMaxLanPort;
    // The server's own address decides who is a neighbour, so without a server no LAN fetch is
    // possible. This cache's own address and port are refused too, which keeps it from asking
    // itself.
    if (hostText.isEmpty() || !m_server || !m_network.subnet(hostText) ||
        !m_network.sameSubnet(hostText, m_server->address().toString()) || !portOk ||
        (hostText == m_server->address().toString() && port->get<qint64>() == m_server->port())) {
        throw FormatError("Cache endpoint");
    }
    const QString ticketText = QString::fromStdString(ticket->get<std::string>());
    // Signs the same message authorized() rebuilds from the ticket. The 64-byte signature has to
    // arrive as the 86 characters of unpadded base64url demanded there.
    const QByteArray proof = catalogBase64(keyPair->sign(proofMessage(ticketText))).toLatin1();

    QTcpSocket socket;
    // Declared after the socket and therefore destroyed first, while the socket still exists.
    const AbortOnExit closing{socket};
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(hostText, quint16(port->get<qint64>()));
    if (co_await socket_wait::next(m_clock, &socket, socket_wait::Event::Connected,
                                   kLanStepLimitMs) != socket_wait::Outcome::Happened) {
        throw HttpTimeoutError(
            QStringLiteral("No LAN peer connection within %1 ms").arg(kLanStepLimitMs));
    }
    const QByteArray authority =
        hostText.toLatin1() + ':' + QByteArray::number(port->get<qint64>());
    socket.write("GET /cache/" + hash.toLatin1() + " HTTP/1.1\r\nhost: " + authority +
                 "\r\nx-varnek-ticket: " + ticketText.toLatin1() + "\r\nx-varnek-proof: " + proof +
                 "\r\nconnection: close\r\n\r\n");
    // One deadline covers the whole request: each wait gets only the time left, so a peer that
    // drains it slowly cannot stretch the limit.
    const qint64 openDeadline = m_clock.monotonicMs() + kLanStepLimitMs;
    while (socket.bytesToWrite() > 0) {
        const qint64 left = openDeadline - m_clock.monotonicMs();
        if (left <= 0 ||
            co_await socket_wait::next(m_clock, &socket, socket_wait::Event::BytesWritten, left) !=
                socket_wait::Outcome::Happened) {
            throw HttpTimeoutError(
                QStringLiteral("LAN request not sent within %1 ms").arg(kLanStepLimitMs));
        }
    }
    const qint64 headDeadline = m_clock.monotonicMs() + kLanStepLimitMs;
    QByteArray received;
    qsizetype headEnd = -1;
    while ((headEnd = received.indexOf("\r\n\r\n")) < 0) {
        // The buffer is full and still has no blank line. With 16,000 bytes held, the read below
        // takes at most 384 more, so the cap of 16,384 is met exactly and never passed.
        if (received.size() >= kMaxLanAnswerHead) {
            throw FormatError("Cache miss");
        }
        // The outcome is judged only after the read below, since the last bytes may come together
        // with a close or a timeout. A head completed by them is still accepted.
        const qint64 left = headDeadline - m_clock.monotonicMs();
        const socket_wait::Outcome outcome =
            left <= 0
                ? socket_wait::Outcome::TimedOut
                : co_await socket_wait::next(m_clock, &socket, socket_wait::Event::ReadyRead, left);
        // Never past the cap, however much one burst brought: the rest stays with the socket.
        received += socket.read(kMaxLanAnswerHead - received.size());
        if (outcome == socket_wait::Outcome::TimedOut && received.indexOf("\r\n\r\n") < 0) {
            throw HttpTimeoutError(
                QStringLiteral("No LAN answer within %1 ms").arg(kLanStepLimitMs));
        }
        if (outcome == socket_wait::Outcome::Closed && received.indexOf("\r\n\r\n") < 0) {
            throw FormatError("Cache miss");
        }
    }
    const LanAnswerHead head = lanAnswerHead(received.left(headEnd));
    // A missing content length compares unequal to any number, so an answer without one is refused
    // as well.
    if (head.status != 200 || head.contentLength != bytes) {
        throw FormatError("Cache miss");
    }
    CacheBytes body(bytes);
    // The burst that completed the head may already hold the start of the body. The 4 skips the
    // blank line's characters: a head ending at 120 has its body at 124.
    body.add(QByteArrayView(received).sliced(headEnd + 4));
    received.clear();
    while (!body.isFull()) {
        const socket_wait::Outcome outcome = co_await socket_wait::next(
            m_clock, &socket, socket_wait::Event::ReadyRead, kLanBodyIdleMs);
        // Read before the outcome is looked at, so data that came just before the peer closed
        // still counts.
        const QByteArray chunk = socket.readAll();
        body.add(chunk);
        if (outcome == socket_wait::Outcome::TimedOut) {
            throw HttpTimeoutError(QStringLiteral("LAN peer idle for %1 ms").arg(kLanBodyIdleMs));
        }
        // A close is no error once the body is complete, as the request asked for the connection
        // to be closed.
        if (outcome == socket_wait::Outcome::Closed && !body.isFull()) {
            throw FormatError("Cache length");
        }
    }
    // What arrived with the last block beyond the announced size.
    if (socket.bytesAvailable() > 0) {
        throw FormatError("Cache length");
    }
    co_return body.take();
}

}  // namespace varnek
