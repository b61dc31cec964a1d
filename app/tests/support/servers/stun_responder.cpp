#include "support/servers/stun_responder.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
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
constexpr quint16 kMappedAddress = 0x0001;
constexpr quint16 kXorMappedAddress = 0x0020;
constexpr quint16 kFingerprint = 0x8028;
constexpr quint32 kFingerprintXor = 0x5354554E;
constexpr quint8 kFamilyIpv4 = 0x01;

void put16(QByteArray& bytes, quint16 value) {
    bytes.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xFF));
}

void put32(QByteArray& bytes, quint32 value) {
    put16(bytes, static_cast<quint16>(value >> 16));
    put16(bytes, static_cast<quint16>(value & 0xFFFF));
}

bool isBindingRequest(const QByteArray& message) {
    if (message.size() < kHeaderBytes) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(message.constData());
    const quint16 length = qFromBigEndian<quint16>(bytes + 2);
    return qFromBigEndian<quint16>(bytes) == kBindingRequest &&
           length == message.size() - kHeaderBytes && length % 4 == 0;
}

bool hasMagicCookie(const QByteArray& request) {
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(request.constData()) + 4) ==
           kMagicCookie;
}

// The answer to a classic (RFC 3489) request, which libnice's server-reflexive
// discovery sends: the whole 16 bytes after the type and length are its
// transaction, and the address goes back plain.
QByteArray classicBindingResponse(const QByteArray& request, quint32 address, quint16 port) {
    QByteArray response;
    put16(response, kBindingSuccess);
    put16(response, 12);
    response.append(request.mid(4, 16));
    put16(response, kMappedAddress);
    put16(response, 8);
    put16(response, kFamilyIpv4);
    put16(response, port);
    put32(response, address);
    return response;
}

QByteArray fingerprintedBindingResponse(const QByteArray& request, quint32 address, quint16 port) {
    QByteArray response;
    put16(response, kBindingSuccess);
    put16(response, 12 + 8);  // the mapped address and the fingerprint
    put32(response, kMagicCookie);
    response.append(request.mid(8, 12));
    put16(response, kXorMappedAddress);
    put16(response, 8);
    put16(response, kFamilyIpv4);
    put16(response, port ^ static_cast<quint16>(kMagicCookie >> 16));
    put32(response, address ^ kMagicCookie);
    const uLong crc =
        crc32(crc32(0L, nullptr, 0), reinterpret_cast<const Bytef*>(response.constData()),
              static_cast<uInt>(response.size()));
    put16(response, kFingerprint);
    put16(response, 4);
    put32(response, static_cast<quint32>(crc) ^ kFingerprintXor);
    return response;
}

// The Binding success response to `request` from an IPv4 address and port.
std::optional<QByteArray> bindingResponse(const QByteArray& request, quint32 address,
                                          quint16 port) {
    if (!isBindingRequest(request)) {
        return std::nullopt;
    }
    return hasMagicCookie(request) ? fingerprintedBindingResponse(request, address, port)
                                   : classicBindingResponse(request, address, port);
}

// The address ICE's host candidates can reach. libnice pins each host socket to
// its interface (IP_UNICAST_IF), so a request to 127.0.0.1 leaves by that
// interface and is dropped: a server on loopback is never heard, and every
// handshake waited out the discovery's limit. Loopback is left only when the
// machine has no other IPv4 address, when there is no such candidate either.
QHostAddress reachableAddress() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                return entry.ip();
            }
        }
    }
    return QHostAddress(QHostAddress::LocalHost);
}

}  // namespace

StunResponder::StunResponder() {
    if (!m_socket.bind(reachableAddress(), 0)) {
        throw std::runtime_error("STUN responder: " + m_socket.errorString().toStdString());
    }
    connect(&m_socket, &QUdpSocket::readyRead, this, &StunResponder::answerPending);
}

QString StunResponder::url() const {
    return QStringLiteral("stun:%1:%2")
        .arg(m_socket.localAddress().toString())
        .arg(m_socket.localPort());
}

void StunResponder::answerPending() {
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
