#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <vector>

namespace varnek {

// One ICE server of a WebRTC offer, reduced to the keys a peer connection uses.
// A STUN server has urls only; a TURN server carries its credentials too.
struct RtcIceServer {
    QStringList urls;
    QString username{};
    QString credential{};
    bool relay = false;

    bool operator==(const RtcIceServer&) const = default;
};

namespace rtc_ice_servers {

// The ICE servers of an offer's `ice` value, checked strictly: the offer comes from
// the feed server, and a relay we would hand credentials to must look like one.
// Throws FormatError naming the first thing that is wrong.
std::vector<RtcIceServer> validated(const nlohmann::json& ice);

}  // namespace rtc_ice_servers
}  // namespace varnek
