#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "support/servers/private_bus.h"

namespace varnek::testing {

// A D-Bus session of the test program's own with an unlocked GNOME keyring in a temporary
// home, so that the program and the processes it starts share the secure store as programs
// on one desktop do. Started on first use and kept until the application goes: the secret
// service clients keep their bus connection for the life of the process. Once it runs,
// DBUS_SESSION_BUS_ADDRESS names its bus for this process and every child it starts.
class PrivateKeyring {
public:
    // Throws std::runtime_error, with what the daemons printed, when they cannot be started.
    static PrivateKeyring& instance();

    const QByteArray& busAddress() const { return m_bus->address(); }

private:
    PrivateKeyring();
    void stop();

    QTemporaryDir m_home;
    std::unique_ptr<PrivateBus> m_bus;
    QProcess m_keyring;
};

}  // namespace varnek::testing
