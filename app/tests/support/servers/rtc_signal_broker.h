#pragma once

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include "async/deferred.h"
#include "clock/clock.h"
#include "services/peers/rtc/rtc_peer_transfers.h"
#include "support/servers/stun_responder.h"

namespace varnek::testing {

// The feed server's part in WebRTC signalling, played in process: a requester's
// offer reaches the holder's accept as a "peer_offer" record, and the holder's
// answer (or decline) goes back to the requester. Its offers name a STUN server of
// its own that answers, as the feed server's do. Lives longer than its transfers.
class RtcSignalBroker {
public:
    RtcSignalBroker(Clock& clock, RtcPeerTransfers& holder, PeerAuthoriser authorize)
        : m_clock(clock), m_holder(holder), m_authorize(std::move(authorize)) {}

    // An offer as a descriptor carries it, usable for a minute.
    nlohmann::json offer(const QString& id) const {
        return {{"id", id.toStdString()}, {"until", m_clock.nowMs() + 60'000}, {"ice", ice()}};
    }
    nlohmann::json ice() const {
        return nlohmann::json::array({{{"urls", {m_stun.url().toStdString()}}}});
    }

    // The signalling functions of both sides; the holder's records what it sends.
    PeerSignal requester() {
        return [this](nlohmann::ordered_json message) { return relayOffer(std::move(message)); };
    }
    PeerSignal holder() {
        return [this](nlohmann::ordered_json message) { return relayHolder(std::move(message)); };
    }

    // What the holder is told after its answer: connect (true) or not.
    void setAccept(bool accept) { m_accept = accept; }
    const std::vector<nlohmann::ordered_json>& holderMessages() const { return m_holderMessages; }
    int acceptsRunning() const { return m_acceptsRunning; }

private:
    QCoro::Task<std::optional<nlohmann::json>> relayOffer(nlohmann::ordered_json message) {
        const std::string id = message.at("id").get<std::string>();
        auto answer = Deferred<std::optional<nlohmann::json>>::create();
        m_waiting[id] = answer;
        nlohmann::json record = offer(QString::fromStdString(id));
        record["type"] = "peer_offer";
        record["sdp"] = message.at("sdp");
        ++m_acceptsRunning;
        [](RtcSignalBroker* broker, QCoro::Task<void> accepting) -> QCoro::Task<void> {
            co_await accepting;
            --broker->m_acceptsRunning;
        }(this, m_holder.accept(record, holder(), m_authorize));
        co_return co_await answer->wait();
    }

    QCoro::Task<std::optional<nlohmann::json>> relayHolder(nlohmann::ordered_json message) {
        m_holderMessages.push_back(message);
        const auto waiting = m_waiting.find(message.at("id").get<std::string>());
        const std::string type = message.at("type").get<std::string>();
        if (waiting != m_waiting.end()) {
            waiting->second->resolve(type == "answer"
                                         ? std::optional(nlohmann::json{{"sdp", message.at("sdp")}})
                                         : std::nullopt);
        }
        if (type == "answer") {
            co_return nlohmann::json{{"accepted", m_accept}};
        }
        co_return std::nullopt;
    }

    Clock& m_clock;
    StunResponder m_stun;
    RtcPeerTransfers& m_holder;
    PeerAuthoriser m_authorize;
    bool m_accept = true;
    int m_acceptsRunning = 0;
    std::map<std::string, std::shared_ptr<Deferred<std::optional<nlohmann::json>>>> m_waiting;
    std::vector<nlohmann::ordered_json> m_holderMessages;
};

}  // namespace varnek::testing
