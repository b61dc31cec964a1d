/*
 * Lists the computer's usable IPv4 addresses and picks the one to show to the phone. Both steps
 * share the isUsable test, since choose may also be given a list that machineInterfaces did not
 * make. The result of choose is never empty, so a URL can be built from it without a check.
 */
#include "services/local_station/local_station_address.h"

#include <QNetworkInterface>

#include <algorithm>
#include <optional>

namespace varnek::local_station_address {
namespace {

// Compares beginnings only: "docker0" and "br-12ab" count as virtual, "br0" does not.
bool isVirtual(const QString& name) {
    static const QStringList prefixes{QStringLiteral("docker"), QStringLiteral("veth"),
                                      QStringLiteral("virbr"), QStringLiteral("br-")};
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const QString& prefix) { return name.startsWith(prefix); });
}

bool isUsable(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() &&
           !address.isLinkLocal();
}

}  // namespace

QList<NetworkInterfaceAddresses> machineInterfaces() {
    QList<NetworkInterfaceAddresses> found;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        const auto flags = networkInterface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack) || isVirtual(networkInterface.name())) {
            continue;
        }
        NetworkInterfaceAddresses entry{networkInterface.name(), {}};
        for (const QNetworkAddressEntry& address : networkInterface.addressEntries()) {
            if (isUsable(address.ip())) {
                entry.addresses.append(address.ip());
            }
        }
        // An interface left without a usable address is dropped, so each entry returned has at
        // least one.
        if (!entry.addresses.isEmpty()) {
            found.append(std::move(entry));
        }
    }
    return found;
}

QString choose(const QList<NetworkInterfaceAddresses>& interfaces) {
    const auto firstUsable = [](const NetworkInterfaceAddresses& entry) -> std::optional<QString> {
        const auto found = std::find_if(entry.addresses.begin(), entry.addresses.end(), isUsable);
        return found == entry.addresses.end() ? std::nullopt : std::optional(found->toString());
    };
    // The names form the outer loop, so preference beats the system's order: wlan0 wins even when
    // eth0 is listed before it. A preferred interface without a usable address is passed over.
    for (const QString& preferred :
         {QStringLiteral("en0"), QStringLiteral("wlan0"), QStringLiteral("eth0")}) {
        for (const NetworkInterfaceAddresses& entry : interfaces) {
            if (entry.name == preferred) {
                if (const std::optional<QString> address = firstUsable(entry)) {
                    return *address;
                }
            }
        }
    }
    for (const NetworkInterfaceAddresses& entry : interfaces) {
        if (const std::optional<QString> address = firstUsable(entry)) {
            return *address;
        }
    }
    return QStringLiteral("127.0.0.1");
}

}  // namespace varnek::local_station_address
