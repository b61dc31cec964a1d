#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "clock/clock.h"
#include "services/peers/peer_transfers.h"
#include "services/peers/rtc/peer_connection.h"

namespace varnek {

using PeerConnectionFactory =
    std::function<std::unique_ptr<PeerConnection>(const std::vector<RtcIceServer>&)>;

// Both sides of handing an encrypted cache payload over a WebRTC data channel that
// the feed server brokers: `fetch` for the installation that needs the payload,
// `accept` for the one that holds it. At most two of each run at once. The
// transfers keep what they use alive themselves, so this object may go first.
class RtcPeerTransfers final : public PeerTransfers {
public:
    explicit RtcPeerTransfers(Clock& clock, PeerConnectionFactory factory = defaultFactory());

    // The payload of exactly expectedBytes from the holder of `offer`, which receives
    // `request` ({hash, ticket, proof}) as the channel's first message. Fails with a
    // FormatError, HttpTimeoutError or RtcUnavailable.
    QCoro::Task<QByteArray> fetch(nlohmann::json offer, qint64 expectedBytes,
                                  nlohmann::ordered_json request, PeerSignal signal) override;
    // Answers a "peer_offer" record of the holder's control stream and serves one
    // request through `authorize`; declines through `signal` whatever goes wrong.
    // Never fails.
    QCoro::Task<void> accept(nlohmann::json record, PeerSignal signal,
                             PeerAuthoriser authorize) override;

    int outgoing() const { return m_shared->outgoing; }
    int incoming() const { return m_shared->incoming; }

    static PeerConnectionFactory defaultFactory();

private:
    struct Shared {
        Clock* clock;
        PeerConnectionFactory factory;
        int outgoing = 0;
        int incoming = 0;
    };
    using ChannelMessage = std::variant<QString, QByteArray>;

    static QCoro::Task<QByteArray> runFetch(std::shared_ptr<Shared> shared, nlohmann::json offer,
                                            qint64 expectedBytes, nlohmann::ordered_json request,
                                            PeerSignal signal);
    static QCoro::Task<void> runAccept(std::shared_ptr<Shared> shared, nlohmann::json record,
                                       PeerSignal signal, PeerAuthoriser authorize);
    static QCoro::Task<void> send(std::shared_ptr<Shared> shared, QPointer<RtcDataChannel> channel,
                                  QString offerId, ChannelMessage first, PeerAuthoriser authorize);
    static QCoro::Task<QString> gather(Clock& clock, PeerConnection& connection, QString type,
                                       QString sdp);
    static std::shared_ptr<Deferred<bool>> open(RtcDataChannel& channel);
    static std::unique_ptr<PeerConnection> create(Shared& shared, const nlohmann::json& ice);

    std::shared_ptr<Shared> m_shared;
};

}  // namespace varnek
