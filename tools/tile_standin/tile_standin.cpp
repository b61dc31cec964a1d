/*
 * Runs an HTTPS server on the Qt event loop that answers tile requests as scripted. Each accepted
 * socket has a buffer in m_buffers, from which readFrom() cuts complete request heads; it records
 * them, picks an answer, and sends it at once, after a delay, or on release(). answer() settles
 * the final status from the validators and the tile address, then writes head and body.
 * m_concurrent goes up when a request is read and down when its answer is sent, and stop() resets
 * it.
 */
#include "tile_standin.h"

#include <QCache>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <stdexcept>

#include "tile_picture.h"

namespace varnek::tile_standin {

namespace {

// One request head off the front of the buffer; tile requests carry no body.
std::optional<ReceivedRequest> takeRequest(QByteArray& buffer) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // No blank line yet: the buffer is left as it is, and a later read completes the head.
    if (headEnd < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    buffer.remove(0, headEnd + 4);
    ReceivedRequest request;
    // trimmed() removes the carriage return left by splitting at the line feed. value(1) gives an
    // empty target, not an error, when the request line has no second word.
    request.target = lines.front().trimmed().split(' ').value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.append(
                {lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
    }
    return request;
}

QByteArray bodyOf(const TileAnswer& answer, const QByteArray& target) {
    switch (answer.body) {
        case TileAnswer::Body::Tile:
            return TileStandin::tileFor(target).value_or(QByteArray());
        case TileAnswer::Body::Html:
            return "<!DOCTYPE html><html><body><h1>Service unavailable</h1></body></html>";
        case TileAnswer::Body::Oversize: {
            QByteArray bytes(answer.oversizeBytes, '\0');
            // Overwrites the first 8 bytes with the PNG signature instead of adding them, so the
            // body keeps exactly oversizeBytes.
            bytes.replace(0, 8, "\x89PNG\r\n\x1a\n");
            return bytes;
        }
        case TileAnswer::Body::Empty:
            return {};
    }
    return {};
}

QByteArray chunked(const QByteArray& body) {
    constexpr qsizetype kChunk = 16 * 1024;
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += kChunk) {
        const QByteArray piece = body.mid(at, kChunk);
        // Chunk sizes are hexadecimal. A body of 20000 bytes goes out as chunks of 4000 (16384)
        // and e20 (3616); an empty body is just the closing zero chunk.
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

}  // namespace

std::optional<QByteArray> ReceivedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

TileStandin::TileStandin(TileStandinIdentity identity, quint16 port, QObject* parent)
    : QTcpServer(parent), m_identity(std::move(identity)) {
    if (!listen(QHostAddress::LocalHost, port)) {
        throw std::runtime_error("tile stand-in cannot listen: " + errorString().toStdString());
    }
    // Keeps the real port, which differs from the argument when that was 0. It outlives stop(), so
    // restart() can listen there again and authority() stays valid.
    m_port = serverPort();
}

TileStandin::~TileStandin() {
    stop();
}

QString TileStandin::authority() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QUrl TileStandin::baseUrl() const {
    return QUrl(QStringLiteral("https://") + authority());
}

void TileStandin::setAnswerFor(const QByteArray& target, TileAnswer answer) {
    m_answersByTarget.insert_or_assign(target, std::move(answer));
}

// Prefixes are tried in the order they were added and the first match wins, so a longer prefix
// must be added before a shorter one that covers it. Adding the same prefix again does not replace
// the earlier answer.
void TileStandin::setAnswerForPrefix(const QByteArray& prefix, TileAnswer answer) {
    m_answersByPrefix.emplace_back(prefix, std::move(answer));
}

std::optional<QByteArray> TileStandin::tileFor(const QByteArray& target) {
    // Drawing a weather tile takes milliseconds: each picture is drawn once. The key holds all
    // that the picture is drawn from, the frame's look and time included, so two frames never
    // share a tile.
    constexpr qsizetype kRenderedBytes = 64 * 1024 * 1024;
    // Shared by all instances in the process and bounded by encoded bytes, since each entry's cost
    // is its size. No lock guards it, so calls must come from one thread.
    static QCache<QByteArray, QByteArray> rendered(kRenderedBytes);
    const std::optional<TileAddress> address = addressOf(target);
    if (!address) {
        return std::nullopt;
    }
    const QByteArray key = QByteArray::number(address->street) + QByteArray::number(address->jpeg) +
                           '/' + QByteArray::number(address->z) + '/' +
                           QByteArray::number(address->x) + '/' + QByteArray::number(address->y) +
                           '/' + QByteArray::number(int(address->look)) + '/' +
                           QByteArray::number(address->frameMinutes);
    if (const QByteArray* found = rendered.object(key)) {
        return *found;
    }
    QByteArray tile = renderTile(*address);
    // The cache owns the heap copy and may delete it at any insert, even this one, so the local
    // array is what gets returned.
    rendered.insert(key, new QByteArray(tile), tile.size());
    return tile;
}

void TileStandin::release() {
    // The list is emptied before the first answer is sent, so a request held meanwhile waits for
    // the next release().
    for (Held& held : std::exchange(m_held, {})) {
        if (held.socket) {
            held.answer.hold = false;
            answer(held.socket, held.request, held.answer);
        } else {
            // The client has gone, so answer() will not run for this request and its count is
            // taken back here.
            --m_concurrent;
        }
    }
}

void TileStandin::stop() {
    close();
    m_held.clear();
    m_concurrent = 0;
    // Taking the map out first leaves m_buffers empty, and disconnecting before abort() keeps the
    // disconnected handler from running for these sockets. Recorded requests, configured answers
    // and the peak count survive a stop.
    for (const auto& [socket, buffer] : std::exchange(m_buffers, {})) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool TileStandin::restart() {
    return isListening() || listen(QHostAddress::LocalHost, m_port);
}

const TileAnswer& TileStandin::answerFor(const QByteArray& target) const {
    if (const auto found = m_answersByTarget.find(target); found != m_answersByTarget.end()) {
        return found->second;
    }
    for (const auto& [prefix, answer] : m_answersByPrefix) {
        if (target.startsWith(prefix)) {
            return answer;
        }
    }
    return m_answer;
}

void TileStandin::incomingConnection(qintptr descriptor) {
    // The base class would create a plain socket here; TLS needs a QSslSocket, with certificate
    // and key set before the handshake starts.
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    socket->setLocalCertificate(m_identity.certificate);
    socket->setPrivateKey(m_identity.key);
    // Creates the empty buffer. The entry also lists the socket as open, which is how stop() finds
    // it.
    m_buffers[socket];
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        m_buffers.erase(socket);
        socket->deleteLater();
    });
    socket->startServerEncryption();
}

void TileStandin::readFrom(QSslSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring several requests, or only part of one; whatever is incomplete stays in
    // the buffer.
    while (std::optional<ReceivedRequest> request = takeRequest(buffer)) {
        m_requests.push_back(*request);
        ++m_concurrent;
        m_peakConcurrent = std::max(m_peakConcurrent, m_concurrent);
        const TileAnswer& chosen = answerFor(request->target);
        if (chosen.hold) {
            m_held.push_back(Held{.socket = socket, .request = *request, .answer = chosen});
        } else if (chosen.delayMs > 0) {
            // The lambda holds its own copies of request and answer, since both may change before
            // the timer fires. With the socket as context, the timer is dropped if the socket is
            // deleted first.
            QTimer::singleShot(chosen.delayMs, socket, [this, socket, request = *request, chosen] {
                answer(socket, request, chosen);
            });
        } else {
            answer(socket, *request, chosen);
        }
        // Emitted after the request has been held, scheduled or answered, so a slot that calls
        // release() already finds it in m_held.
        Q_EMIT requestReceived();
    }
}

void TileStandin::answer(QSslSocket* socket, const ReceivedRequest& request,
                         const TileAnswer& chosen) {
    --m_concurrent;
    // Testing chosen.etag first matters: two absent values compare equal, and every request
    // without the header would otherwise get a 304. The comparison is exact, so a header listing
    // several tags does not match.
    const bool etagMatches = chosen.etag && request.header("If-None-Match") == chosen.etag;
    const bool dateMatches =
        chosen.lastModified && request.header("If-Modified-Since") == chosen.lastModified;
    const std::optional<QByteArray> tile = tileFor(request.target);
    int status = chosen.status;
    QByteArray body;
    // Only a scripted 200 can turn into 304 or 404; a 503, for example, is sent whatever the
    // validators say. Both replacements leave the body empty.
    if (status == 200 && (etagMatches || dateMatches)) {
        status = 304;
    } else if (status == 200 && chosen.body == TileAnswer::Body::Tile && !tile) {
        status = 404;
    } else if (status != 304) {
        body = bodyOf(chosen, request.target);
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Tile\r\n";
    const QByteArray type = chosen.body == TileAnswer::Body::Html ? "text/html"
                            : request.target.contains(".jpg")     ? "image/jpeg"
                                                                  : "image/png";
    if (status != 304) {
        head += "Content-Type: " + type + "\r\n";
    }
    for (const auto& [name, value] : chosen.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (status == 200 && chosen.etag) {
        head += "ETag: " + *chosen.etag + "\r\n";
    }
    if (status == 200 && chosen.lastModified) {
        head += "Last-Modified: " + *chosen.lastModified + "\r\n";
    }
    // A 304 takes this branch even when chunks are asked for: it has no body, and the client would
    // read a closing chunk as the start of the next response.
    if (status == 304 || chosen.declareLength) {
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        socket->write(head + body);
    } else {
        head += "Transfer-Encoding: chunked\r\n\r\n";
        socket->write(head + chunked(body));
    }
}

}  // namespace varnek::tile_standin
