/*
 * Turns the JSON list of ICE servers into typed entries, or throws at the first value that breaks
 * a rule. Each entry is classed by its URLs alone: all STUN, or all TURN, which then also requires
 * credentials. One bad entry refuses the whole list, so callers never get a partial result.
 */
#include "services/peers/rtc/rtc_ice_servers.h"

#include <QRegularExpression>

#include <algorithm>

#include "io/format_error.h"

namespace varnek::rtc_ice_servers {

namespace {

constexpr std::size_t kMaxIceServers = 2;
constexpr std::size_t kMaxIceUrls = 6;
constexpr qsizetype kMaxRelayCredential = 60;

// ASCII digits only, and anchored at the very end: a trailing line feed is no port.
bool isStunUrl(const QString& url) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("stun:[A-Za-z0-9.-]{3,120}:[0-9]{2,5}")));
    return pattern.match(url).hasMatch();
}

// The transport suffix is required: turn:host:3478?transport=udp matches, turn:host:3478 does not.
bool isTurnUrl(const QString& url) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("turns?:[A-Za-z0-9.-]{3,120}:[0-9]{2,5}\\?transport=(?:udp|tcp)")));
    return pattern.match(url).hasMatch();
}

// A missing key, a value that is not a string and a text over 60 UTF-16 units all give the same
// error. An empty string is accepted.
QString relayCredential(const nlohmann::json& server, const char* key) {
    const auto found = server.find(key);
    if (found == server.end() || !found->is_string()) {
        throw FormatError("WebRTC relay credentials");
    }
    const QString text = QString::fromStdString(found->get<std::string>());
    if (text.size() > kMaxRelayCredential) {
        throw FormatError("WebRTC relay credentials");
    }
    return text;
}

RtcIceServer validatedServer(const nlohmann::json& server) {
    if (!server.is_object()) {
        throw FormatError("WebRTC ICE server");
    }
    const auto urls = server.find("urls");
    // The empty list has to be refused here: all_of is true for an empty range, so it would
    // otherwise pass below as a STUN server.
    if (urls == server.end() || !urls->is_array() || urls->empty() || urls->size() > kMaxIceUrls) {
        throw FormatError("WebRTC ICE URLs");
    }
    RtcIceServer result;
    for (const nlohmann::json& url : *urls) {
        if (!url.is_string()) {
            throw FormatError("WebRTC ICE URLs");
        }
        result.urls.append(QString::fromStdString(url.get<std::string>()));
    }
    // A STUN entry returns with `relay` false, and any credentials in its JSON are ignored and not
    // copied.
    if (std::all_of(result.urls.begin(), result.urls.end(), isStunUrl)) {
        return result;
    }
    // A list that is neither all STUN nor all TURN (a mix included) is refused.
    if (!std::all_of(result.urls.begin(), result.urls.end(), isTurnUrl)) {
        throw FormatError("WebRTC ICE URLs");
    }
    result.username = relayCredential(server, "username");
    result.credential = relayCredential(server, "credential");
    result.relay = true;
    return result;
}

}  // namespace

std::vector<RtcIceServer> validated(const nlohmann::json& ice) {
    if (!ice.is_array() || ice.empty() || ice.size() > kMaxIceServers) {
        throw FormatError("WebRTC ICE configuration");
    }
    std::vector<RtcIceServer> servers;
    for (const nlohmann::json& server : ice) {
        servers.push_back(validatedServer(server));
    }
    return servers;
}

}  // namespace varnek::rtc_ice_servers
