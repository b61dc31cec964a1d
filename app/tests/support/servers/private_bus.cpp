/*
 * Starts a dbus-daemon and learns its address from the first line it prints. endProcess() and
 * failStarting() serve other daemons too: the first ends a process in good order, the second turns
 * a failed start into an exception.
 */
#include "support/servers/private_bus.h"

#include <QTest>

#include <stdexcept>

namespace varnek::testing {

void endProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(5'000)) {
        process.kill();
        process.waitForFinished(5'000);
    }
}

void failStarting(const QString& what, QProcess& process) {
    process.kill();
    // Waiting first lets the last output arrive, so that readAll() below has it for the message.
    process.waitForFinished(2'000);
    throw std::runtime_error(
        (what + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll())).toStdString());
}

PrivateBus::PrivateBus() {
    // Merged, so that the daemon's errors also reach the message of failStarting().
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kDaemonStartLimitMs)) {
        failStarting(QStringLiteral("dbus-daemon did not start"), m_daemon);
    }
    if (!QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, kDaemonStartLimitMs)) {
        failStarting(QStringLiteral("dbus-daemon named no address"), m_daemon);
    }
    // Trimmed because the line ends in a newline, which is no part of the address.
    m_address = m_daemon.readLine().trimmed();
}

PrivateBus::~PrivateBus() {
    stop();
}

void PrivateBus::stop() {
    endProcess(m_daemon);
}

}  // namespace varnek::testing
