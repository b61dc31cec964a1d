/*
 * Brings up a private bus and a gnome-keyring-daemon on it, and keeps both for the life of the
 * application. instance() creates them on first use and registers a routine that stops them as the
 * application goes. The constructor must publish the bus address before anything here asks for the
 * session bus, because Qt keeps that connection once made.
 */
#include "support/servers/private_keyring.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

#include <stdexcept>

namespace varnek::testing {

namespace {

// Throw-away: the keyring only ever holds what one test program writes.
constexpr char kKeyringPassword[] = "varnek-test-keyring";
const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

// A global, because the post routine is a plain function pointer and can capture nothing.
PrivateKeyring* gRunning = nullptr;

}  // namespace

PrivateKeyring& PrivateKeyring::instance() {
    if (gRunning == nullptr) {
        // If the constructor throws, gRunning stays null and no routine is registered, so a later
        // call tries again.
        gRunning = new PrivateKeyring();
        // Ends the daemons while the application is still there to wait for them.
        qAddPostRoutine([] {
            gRunning->stop();
            delete gRunning;
            gRunning = nullptr;
        });
    }
    return *gRunning;
}

PrivateKeyring::PrivateKeyring() {
    if (!m_home.isValid()) {
        throw std::runtime_error("no temporary folder for the keyring");
    }
    const QString runtime = m_home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // A runtime directory must be open to its owner only.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    m_bus = std::make_unique<PrivateBus>();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address());

    // Copied after the address was set above, so the keyring daemon joins the private bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_keyring.setProcessEnvironment(environment);
    m_keyring.setProcessChannelMode(QProcess::MergedChannels);
    // Unlocks (and first creates) the login keyring with the password read from its input.
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(kDaemonStartLimitMs)) {
        failStarting(QStringLiteral("gnome-keyring-daemon did not start"), m_keyring);
    }
    m_keyring.write(kKeyringPassword);
    // The password is written without a newline; closing the channel marks its end.
    m_keyring.closeWriteChannel();
    // The name on the bus, not the running process, shows that clients can use the service.
    const bool serving = QTest::qWaitFor(
        [] {
            return QDBusConnection::sessionBus()
                .interface()
                ->isServiceRegistered(kSecretService)
                .value();
        },
        kDaemonStartLimitMs);
    if (!serving) {
        failStarting(QStringLiteral("gnome-keyring-daemon serves no secrets"), m_keyring);
    }
}

void PrivateKeyring::stop() {
    // The keyring ends first, while the bus it is connected to still runs.
    endProcess(m_keyring);
    m_bus->stop();
}

}  // namespace varnek::testing
