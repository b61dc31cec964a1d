#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

namespace varnek {

// A network interface of the computer and its IPv4 addresses, in the system's order.
struct NetworkInterfaceAddresses {
    QString name;
    QList<QHostAddress> addresses;
};

namespace local_station_address {

// The interfaces that are up, less loopback ones and the virtual bridges of containers and
// virtual machines, with their IPv4 addresses that are neither loopback nor link-local.
QList<NetworkInterfaceAddresses> machineInterfaces();

// The address a phone on the same network opens: the first address of en0, wlan0 or eth0 in that
// order of preference, else the first address of any interface, else 127.0.0.1.
QString choose(const QList<NetworkInterfaceAddresses>& interfaces);

}  // namespace local_station_address
}  // namespace varnek
