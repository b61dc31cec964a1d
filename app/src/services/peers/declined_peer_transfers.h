#pragma once

#include "services/peers/peer_transfers.h"

namespace varnek {

// Peer transfers where this build has no WebRTC: an offer is a failed
// transfer (the resolution asks the server again) and every offer made to
// this holder is declined at once, so the requester need not wait for it.
class DeclinedPeerTransfers final : public PeerTransfers {
public:
    QCoro::Task<QByteArray> fetch(nlohmann::json offer, qint64 bytes,
                                  nlohmann::ordered_json request, PeerSignal exchange) override;
    QCoro::Task<void> accept(nlohmann::json record, PeerSignal signal,
                             PeerAuthoriser authorise) override;
};

}  // namespace varnek
