/*
 * Switches on keepalive for a socket that has a descriptor and, where TCP_KEEPIDLE is defined,
 * sets its timing through setsockopt.
 */
#include "net/tcp_keepalive.h"

#include <QAbstractSocket>

#ifdef Q_OS_UNIX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace varnek::tcp_keepalive {

bool enable(QAbstractSocket& socket, int idleSeconds, int intervalSeconds, int probes) {
    if (socket.socketDescriptor() < 0) {
        return false;
    }
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#if defined(Q_OS_UNIX) && defined(TCP_KEEPIDLE)
    const int descriptor = int(socket.socketDescriptor());
    const auto set = [descriptor](int option, int value) {
        return setsockopt(descriptor, IPPROTO_TCP, option, &value, sizeof value) == 0;
    };
    // Stops at the first option the system rejects, so false can also mean that the switch is on
    // with only part of the timing applied.
    return set(TCP_KEEPIDLE, idleSeconds) && set(TCP_KEEPINTVL, intervalSeconds) &&
           set(TCP_KEEPCNT, probes);
#else
    Q_UNUSED(idleSeconds);
    Q_UNUSED(intervalSeconds);
    Q_UNUSED(probes);
    return true;
#endif
}

}  // namespace varnek::tcp_keepalive
