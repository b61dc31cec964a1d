#pragma once

#include <QByteArray>
#include <QProcess>

namespace varnek::testing {

// A D-Bus session bus of the test's own, from dbus-daemon: nothing of the machine's desktop
// answers on it, so a test sees only the services it registers there itself.
class PrivateBus {
public:
    // Throws std::runtime_error, with what the daemon printed, when it cannot be started.
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QByteArray& address() const { return m_address; }
    // Ends the daemon and waits for it; idempotent.
    void stop();

private:
    QProcess m_daemon;
    QByteArray m_address;
};

// Terminates process, kills it when it lingers, and waits for its end.
void endProcess(QProcess& process);

// Ends process and throws std::runtime_error with what, then what the process printed.
[[noreturn]] void failStarting(const QString& what, QProcess& process);

// How long a test's own daemon may take to start and to say that it serves.
inline constexpr int kDaemonStartLimitMs = 20'000;

}  // namespace varnek::testing
