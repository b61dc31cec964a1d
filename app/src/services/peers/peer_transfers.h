#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

namespace varnek {

// Sends one signalling message through the feed ("peer.signal") and answers
// the service's reply, none when there is no usable one. The message keeps its
// members in the order given: its JSON text is hashed into the scope key.
using PeerSignal =
    std::function<QCoro::Task<std::optional<nlohmann::json>>(nlohmann::ordered_json message)>;

// Asked by a holder before it sends anything: the offer id and the
// requester's request map ({hash, ticket, proof}) give the encrypted payload
// when the ticket and proof hold, else none.
using PeerAuthoriser =
    std::function<QCoro::Task<std::optional<QByteArray>>(QString offerId, nlohmann::json request)>;

// The WebRTC side of peer sharing, both roles.
class PeerTransfers {
public:
    virtual ~PeerTransfers() = default;
    // Requester: exactly `bytes` bytes of the holder's payload over a data
    // channel brokered by `exchange`, or a failure.
    virtual QCoro::Task<QByteArray> fetch(nlohmann::json offer, qint64 bytes,
                                          nlohmann::ordered_json request, PeerSignal exchange) = 0;
    // Holder: answers a "peer_offer" record of the control stream; never fails.
    virtual QCoro::Task<void> accept(nlohmann::json record, PeerSignal signal,
                                     PeerAuthoriser authorise) = 0;
};

}  // namespace varnek
