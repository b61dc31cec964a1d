/*
 * Accepts connections, cuts their byte streams into HTTP requests and passes each to the handler.
 * Bytes collect per socket until a request is complete; it is then logged and either answered at
 * once or parked in m_held for answerHeld. Everything runs on Qt's event loop, so a test has to
 * keep that loop turning, for instance through waitForRequests.
 */
#include "support/servers/local_http_server.h"

#include <algorithm>

#include <QSslSocket>
#include <QTest>

namespace varnek::testing {

namespace {

// Milliseconds, so 20 seconds at most; the wait ends as soon as the count is reached.
constexpr int kWaitMs = 20'000;

// Parses one complete request off the front of the buffer.
std::optional<HttpRequest> takeRequest(QByteArray& buffer) {
    // Until the blank line and the full body have arrived, the buffer is left as it is and parsing
    // starts afresh on the next read.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    HttpRequest request;
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers[name.toLower()] = value;
            request.headerLines.append({name, value});
        }
    }
    const auto length = request.headers.find("content-length");
    const qsizetype bodyLength = length == request.headers.end() ? 0 : length->second.toLongLong();
    // The 4 is the blank line's "\r\n\r\n". For "GET / HTTP/1.1" without headers, headerEnd is 14
    // and 18 bytes are needed.
    if (buffer.size() < headerEnd + 4 + bodyLength) {
        return std::nullopt;
    }
    request.body = buffer.mid(headerEnd + 4, bodyLength);
    buffer.remove(0, headerEnd + 4 + bodyLength);
    return request;
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::optional<TlsIdentity> tls) : m_tls(std::move(tls)) {
    m_handler = [](const HttpRequest&) { return HttpResponse{}; };
    if (!listen(QHostAddress::LocalHost)) {
        qFatal("test server cannot listen: %s", qPrintable(errorString()));
    }
}

QUrl LocalHttpServer::baseUrl() const {
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(serverPort());
    return url;
}

bool LocalHttpServer::waitForRequests(std::size_t count) {
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, kWaitMs);
}

void LocalHttpServer::answerHeld(const HttpResponse& response) {
    // Emptying m_held first means a request held during this loop waits for the next call.
    for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {})) {
        if (socket) {
            write(socket, response);
        }
    }
}

std::size_t LocalHttpServer::heldRequests() const {
    return std::size_t(
        std::ranges::count_if(m_held, [](const auto& socket) { return !socket.isNull(); }));
}

void LocalHttpServer::incomingConnection(qintptr descriptor) {
    ++m_connections;
    QTcpSocket* socket = nullptr;
    if (m_tls) {
        auto* secure = new QSslSocket(this);
        secure->setSocketDescriptor(descriptor);
        secure->setLocalCertificate(m_tls->certificate);
        secure->setPrivateKey(m_tls->key);
        // Encryption starts once the descriptor, certificate and key are set, as the handshake
        // needs all three.
        secure->startServerEncryption();
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.erase(socket);
        // Deletion is deferred because the socket is still emitting this signal. It also clears
        // the QPointers in m_held.
        socket->deleteLater();
    });
}

void LocalHttpServer::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may complete several requests, so the loop runs until just an unfinished rest
    // remains.
    while (std::optional<HttpRequest> request = takeRequest(buffer)) {
        m_requests.push_back(*request);
        if (const std::optional<HttpResponse> response = m_handler(*request)) {
            write(socket, *response);
        } else {
            m_held.emplace_back(socket);
        }
    }
}

void LocalHttpServer::write(QTcpSocket* socket, const HttpResponse& response) {
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    // The connection stays open after the reply, so the client relies on this length to find the
    // end of the body.
    text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        text += name + ": " + value + "\r\n";
    }
    text += "\r\n" + response.body;
    socket->write(text);
}

}  // namespace varnek::testing
