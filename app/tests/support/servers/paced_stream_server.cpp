/*
 * Sends a transport stream to one HTTP client at the pace of the stream's own clock. The
 * constructor works out a due time for each packet, and send() writes those whose time has come,
 * first from accept() and then on each timer tick after start(). Call start() once the client has
 * connected, since send() stops the timer when there is none.
 */
#include "support/servers/paced_stream_server.h"

#include <stdexcept>
#include <utility>

namespace varnek::testing {
namespace {

constexpr qsizetype kPacketSize = 188;

// The programme clock reference of a packet that carries one, in 90 kHz ticks.
std::optional<qint64> clockReference(const uchar* packet) {
    // The reference lies in the optional adaptation field, so that field must be present, not
    // empty, and flagged as carrying one.
    const bool adaptation = (packet[3] & 0x20) != 0;
    if (!adaptation || packet[4] == 0 || (packet[5] & 0x10) == 0) {
        return std::nullopt;
    }
    // The 33-bit base is spread over four bytes and the top bit of a fifth; the finer extension
    // after it is left out.
    return (qint64(packet[6]) << 25) | (qint64(packet[7]) << 17) | (qint64(packet[8]) << 9) |
           (qint64(packet[9]) << 1) | (qint64(packet[10]) >> 7);
}

}  // namespace

// schedule() reads m_stream and m_gap, so both must stay declared before m_due.
PacedStreamServer::PacedStreamServer(QByteArray stream, std::optional<Gap> gap)
    : m_stream(std::move(stream)), m_gap(gap), m_due(schedule()) {
    if (!m_server.listen(QHostAddress::LocalHost)) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] { accept(); });
    m_pace.setInterval(10);
    QObject::connect(&m_pace, &QTimer::timeout, [this] { send(); });
}

QUrl PacedStreamServer::url() const {
    QUrl url(QStringLiteral("http://127.0.0.1/live.ts"));
    url.setPort(m_server.serverPort());
    return url;
}

void PacedStreamServer::start() {
    m_sending.start();
    m_pace.start();
    send();
}

bool PacedStreamServer::pastGap() const {
    // With a gap at 3000 ms of 2000 ms, the first packet after it is due at 5000 and goes out 4000
    // ms after start(), as sending runs kHeadMs ahead.
    return m_gap && m_sending.isValid() &&
           m_sending.elapsed() >= (m_gap->at + m_gap->length).count() - kHeadMs;
}

void PacedStreamServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_client) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_client = socket;
        // The request is not read: there is one stream.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n");
        send();
    }
}

void PacedStreamServer::send() {
    if (!m_client) {
        m_pace.stop();
        return;
    }
    // Before start() the clock stands at kHeadMs, so only the first second is due.
    const qint64 now = kHeadMs + (m_sending.isValid() ? m_sending.elapsed() : 0);
    const qsizetype first = qsizetype(m_sent);
    while (m_sent < m_due.size() && m_due[m_sent] <= now) {
        ++m_sent;
    }
    // If m_sent went from 10 to 14, this writes 752 bytes from offset 1880; with nothing due it
    // writes nothing.
    m_client->write(m_stream.mid(first * kPacketSize, (qsizetype(m_sent) - first) * kPacketSize));
    if (m_sent == m_due.size()) {
        m_pace.stop();
        m_client->disconnectFromHost();
    }
}

std::vector<qint64> PacedStreamServer::schedule() const {
    std::vector<qint64> due;
    due.reserve(std::size_t(m_stream.size() / kPacketSize));
    std::optional<qint64> start;
    qint64 last = 0;
    // Bytes after the last whole packet are dropped.
    for (qsizetype at = 0; at + kPacketSize <= m_stream.size(); at += kPacketSize) {
        if (const auto reference =
                clockReference(reinterpret_cast<const uchar*>(m_stream.constData() + at))) {
            start = start.value_or(*reference);
            // Ticks at 90 kHz make 90 a millisecond, counted from the first reference; packets
            // without one keep the time of the last before them.
            last = (*reference - *start) / 90;
        }
        const bool afterGap = m_gap && last >= m_gap->at.count();
        due.push_back(last + (afterGap ? m_gap->length.count() : 0));
    }
    return due;
}

}  // namespace varnek::testing
