/*
 * Runs pulseaudio as a child process with a null sink and points this process at it through
 * PULSE_SERVER. The constructor starts the daemon in a temporary folder and waits for its socket
 * file before it sets the variable, so a failed start leaves the environment unchanged. The
 * destructor ends the daemon.
 */
#include "support/servers/null_sink_server.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include "support/eventually.h"
#include "support/servers/private_bus.h"

namespace varnek::testing {

NullSinkServer::NullSinkServer() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty() || !m_dir.isValid()) {
        return;
    }
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these three the daemon looks for the user's configuration and runtime files in the
    // temporary folder, not in the real home.
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    m_server.setProcessEnvironment(environment);
    m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")));
    m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    m_server.start(
        program,
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
         QStringLiteral("--load=module-null-sink sink_name=varnek_null"),
         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    // A started process does not serve yet; the socket file shows that the protocol module has
    // loaded.
    if (!m_server.waitForStarted(5'000) ||
        !QTest::qWaitFor([&socket] { return QFile::exists(socket); }, kEventuallyMs)) {
        return;
    }
    // Read by Qt's sound backend when it first connects.
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
}

NullSinkServer::~NullSinkServer() {
    // Runs before the members go, so the daemon has ended when its folder is removed; returns at
    // once when nothing was started.
    endProcess(m_server);
}

}  // namespace varnek::testing
