#pragma once

class QAbstractSocket;

namespace varnek::tcp_keepalive {

// Lets the system probe a quiet connection: first after idleSeconds without
// traffic, then every intervalSeconds, giving up after `probes` unanswered ones,
// so a peer that vanished without a word ends the connection. Where the system
// has no such settings only the switch is set. False when the socket has no
// descriptor.
bool enable(QAbstractSocket& socket, int idleSeconds, int intervalSeconds, int probes);

}  // namespace varnek::tcp_keepalive
