#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace varnek {

namespace peer_network {

// The /24 of a private IPv4 address (10/8, 172.16/12, 192.168/16) as its
// first three numbers, none for any other text.
std::optional<QString> privateSubnet(const QString& address);

// This machine's private IPv4 addresses, interface by interface in the
// platform's order.
QCoro::Task<QStringList> machineAddresses();

}  // namespace peer_network

// Where peer sharing looks for its own addresses and which addresses count as
// neighbours: the machine and private subnets in production, loopback in tests.
struct PeerNetwork {
    std::function<QCoro::Task<QStringList>()> addresses;
    std::function<std::optional<QString>(const QString& address)> subnet;

    static PeerNetwork machine();
    // Both give a subnet and the same one.
    bool sameSubnet(const QString& a, const QString& b) const;
};

}  // namespace varnek
