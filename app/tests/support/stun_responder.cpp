/*
 * Answers STUN Binding requests on a loopback UDP port with the sender's own address and port.
 * Each readyRead leads to answerPending(), which drains the socket, lets bindingResponse() check
 * and answer each IPv4 request, and sends the result back to where it came from. Datagrams that
 * fail the check get no reply.
 */
#include "support/stun_responder.h"

#include <QNetworkDatagram>
#include <QtEndian>

#include <zlib.h>

#include <optional>
#include <stdexcept>

namespace varnek::testing {

namespace {

constexpr qsizetype kHeaderBytes = 20;
constexpr quint32 kMagicCookie = 0x2112A442;
constexpr quint16 kBindingRequest = 0x0001;
constexpr quint16 kBindingSuccess = 0x0101;
constexpr quint16 kXorMappedAddress = 0x0020;
constexpr quint16 kFingerprint = 0x8028;
constexpr quint32 kFingerprintXor = 0x5354554E;
constexpr quint8 kFamilyIpv4 = 0x01;

// Appends the high byte first, as network order requires, whatever the machine's own order.
void put16(QByteArray& bytes, quint16 value) {
    bytes.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xFF));
}

void put32(QByteArray& bytes, quint32 value) {
    put16(bytes, static_cast<quint16>(value >> 16));
    put16(bytes, static_cast<quint16>(value & 0xFFFF));
}

bool isBindingRequest(const QByteArray& message) {
    // Must come first: the reads below reach byte 7 without a check of their own.
    if (message.size() < kHeaderBytes) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(message.constData());
    const quint16 length = qFromBigEndian<quint16>(bytes + 2);
    // The stated length leaves out the header, so a 28-byte datagram must say 8; attributes are
    // padded to four bytes, hence the multiple of 4.
    return qFromBigEndian<quint16>(bytes) == kBindingRequest &&
           length == message.size() - kHeaderBytes && length % 4 == 0 &&
           qFromBigEndian<quint32>(bytes + 4) == kMagicCookie;
}

// The Binding success response to `request` from an IPv4 address and port.
std::optional<QByteArray> bindingResponse(const QByteArray& request, quint32 address,
                                          quint16 port) {
    if (!isBindingRequest(request)) {
        return std::nullopt;
    }
    QByteArray response;
    put16(response, kBindingSuccess);
    // Each attribute has a 4-byte header: 4 + 8 and 4 + 4 make 20. The checksum covers this field,
    // so it must already count the fingerprint.
    put16(response, 12 + 8);  // the mapped address and the fingerprint
    put32(response, kMagicCookie);
    // Bytes 8 to 19 are the transaction ID, echoed so that the client can pair the answer with its
    // request.
    response.append(request.mid(8, 12));
    put16(response, kXorMappedAddress);
    put16(response, 8);
    put16(response, kFamilyIpv4);
    put16(response, port ^ static_cast<quint16>(kMagicCookie >> 16));
    put32(response, address ^ kMagicCookie);
    // Covers the 32 bytes written so far and must be taken before the fingerprint attribute is
    // appended.
    const uLong crc =
        crc32(crc32(0L, nullptr, 0), reinterpret_cast<const Bytef*>(response.constData()),
              static_cast<uInt>(response.size()));
    put16(response, kFingerprint);
    put16(response, 4);
    put32(response, static_cast<quint32>(crc) ^ kFingerprintXor);
    return response;
}

}  // namespace

StunResponder::StunResponder() {
    // Port 0 lets the system choose a free one, which url() reads back from the socket.
    if (!m_socket.bind(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("STUN responder: " + m_socket.errorString().toStdString());
    }
    connect(&m_socket, &QUdpSocket::readyRead, this, &StunResponder::answerPending);
}

QString StunResponder::url() const {
    return QStringLiteral("stun:127.0.0.1:%1").arg(m_socket.localPort());
}

void StunResponder::answerPending() {
    // One readyRead can stand for several datagrams, so read until none is left.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram request = m_socket.receiveDatagram();
        bool ipv4 = false;
        const quint32 address = request.senderAddress().toIPv4Address(&ipv4);
        if (!ipv4) {
            continue;
        }
        const auto port = static_cast<quint16>(request.senderPort());
        if (const std::optional<QByteArray> response =
                bindingResponse(request.data(), address, port)) {
            m_socket.writeDatagram(*response, request.senderAddress(), port);
        }
    }
}

}  // namespace varnek::testing
