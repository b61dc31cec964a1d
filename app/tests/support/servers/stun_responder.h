#pragma once

#include <QObject>
#include <QString>
#include <QUdpSocket>

namespace varnek::testing {

// A STUN server on this machine for WebRTC peers in one process: it answers every
// Binding request with the address the request came from (RFC 5389, with
// XOR-MAPPED-ADDRESS and FINGERPRINT, or RFC 3489's plain MAPPED-ADDRESS), so the peers' ICE gathering completes as
// soon as it is answered, as it does against a real server, instead of waiting out
// its limit on a silent one. Answers on the thread that made it.
class StunResponder : public QObject {
public:
    // Listens on an ephemeral port; throws std::runtime_error when it cannot.
    StunResponder();

    // "stun:<address>:<port>", as an ICE server names it.
    QString url() const;

private:
    void answerPending();

    QUdpSocket m_socket;
};

}  // namespace varnek::testing
