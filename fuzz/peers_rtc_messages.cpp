// What reaches a WebRTC cache transfer from outside: the ICE servers of an offer (from the feed
// server) and the first message on an accepted channel (from the peer). The first byte picks
// the reader: 0 the ICE servers as JSON, 1 a channel text, 2 channel bytes. Accepted ICE
// servers keep their caps and written back read the same; an accepted request is an object
// that re-encodes to an equal one; whatever is refused fails with FormatError only.

#include <QString>

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "io/format_error.h"
#include "services/peers/rtc/rtc_ice_servers.h"
#include "services/peers/rtc/rtc_peer_request.h"

namespace {

using namespace varnek;
using fuzz::promise;
using nlohmann::json;

json written(const std::vector<RtcIceServer>& servers) {
    json ice = json::array();
    for (const RtcIceServer& server : servers) {
        json urls = json::array();
        for (const QString& url : server.urls) {
            urls.push_back(url.toStdString());
        }
        json entry = {{"urls", urls}};
        if (server.relay) {
            entry["username"] = server.username.toStdString();
            entry["credential"] = server.credential.toStdString();
        }
        ice.push_back(entry);
    }
    return ice;
}

void readIceServers(const uint8_t* data, size_t size) {
    const json ice = json::parse(data, data + size, nullptr, false);
    if (ice.is_discarded()) {
        return;
    }
    std::vector<RtcIceServer> servers;
    try {
        servers = rtc_ice_servers::validated(ice);
    } catch (const FormatError&) {
        return;
    }
    promise(!servers.empty() && servers.size() <= 2, "an offer names one or two ICE servers");
    for (const RtcIceServer& server : servers) {
        promise(!server.urls.isEmpty() && server.urls.size() <= 6, "a server has 1 to 6 URLs");
        promise(server.relay || (server.username.isEmpty() && server.credential.isEmpty()),
                "only a relay gets credentials");
        promise(server.username.size() <= 60 && server.credential.size() <= 60,
                "relay credentials are short");
    }
    promise(rtc_ice_servers::validated(written(servers)) == servers,
            "ICE servers written back read the same");
}

void readRequest(const std::variant<QString, QByteArray>& first) {
    json request;
    try {
        request = rtc_peer_request::read(first);
    } catch (const FormatError&) {
        return;
    }
    promise(request.is_object(), "a request is an object");
    const QString again = QString::fromStdString(request.dump());
    promise(again.size() > rtc_peer_request::kMaxText || rtc_peer_request::read(again) == request,
            "a request re-encodes to an equal one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
        case 0:
            readIceServers(data + 1, size - 1);
            break;
        case 1:
            readRequest(QString::fromUtf8(rest));
            break;
        default:
            readRequest(rest);
            break;
    }
    return 0;
}
