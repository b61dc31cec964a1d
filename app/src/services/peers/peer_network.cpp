/*
 * Finds this machine's private IPv4 addresses and decides whether two addresses are neighbours.
 * privateSubnet does the judging for both: it filters the interface list and, through
 * PeerNetwork::machine(), serves as the function sameSubnet compares with. Callers use the two
 * functions held in PeerNetwork, so another pair can replace them.
 */
#include "services/peers/peer_network.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace varnek {

std::optional<QString> peer_network::privateSubnet(const QString& address) {
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts[i];
        // Decimal digits only: toInt alone would take a sign or spaces.
        if (part.isEmpty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); })) {
            return std::nullopt;
        }
        numbers[i] = part.toInt();
        if (numbers[i] > 255) {
            return std::nullopt;
        }
    }
    const bool isPrivate = numbers[0] == 10 || (numbers[0] == 192 && numbers[1] == 168) ||
                           (numbers[0] == 172 && numbers[1] >= 16 && numbers[1] <= 31);
    if (!isPrivate) {
        return std::nullopt;
    }
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

QCoro::Task<QStringList> peer_network::machineAddresses() {
    QStringList found;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress& address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol) {
                continue;
            }
            const QString text = address.toString();
            if (privateSubnet(text)) {
                found.append(text);
            }
        }
    }
    co_return found;
}

PeerNetwork PeerNetwork::machine() {
    return PeerNetwork{&peer_network::machineAddresses, &peer_network::privateSubnet};
}

bool PeerNetwork::sameSubnet(const QString& a, const QString& b) const {
    // The first result must hold a value, or two addresses outside the private ranges would match
    // as none equal to none.
    const std::optional<QString> first = subnet(a);
    return first && first == subnet(b);
}

}  // namespace varnek
