/*
 * Checks rtc_ice_servers::validated, which turns the JSON list of ICE servers into RtcIceServer
 * values or throws a FormatError naming the part at fault. The stun() and turn() helpers build
 * well-formed servers, and the table breaks one after another in a chosen place. The expected
 * texts go from the list to the server, its URLs and then its credentials, so a row has to be
 * sound in the earlier parts to reach a later text.
 */
#include <gtest/gtest.h>

#include <QString>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "services/peers/rtc/rtc_ice_servers.h"

namespace varnek {
namespace {

using nlohmann::json;

// The array is made first and then filled, so an empty list gives a server whose urls are present
// but empty, which is a different case from urls being absent.
json stun(std::initializer_list<const char*> urls) {
    json server = {{"urls", json::array()}};
    for (const char* url : urls) {
        server["urls"].push_back(url);
    }
    return server;
}

// A null username or credential leaves its key out altogether, which is how the table makes a
// server with one missing. Other JSON types go in as they are, so the number 7 can stand where
// text is expected.
json turn(const char* url, json username = "user", json credential = "secret") {
    json server = {{"urls", {url}}};
    if (!username.is_null()) {
        server["username"] = std::move(username);
    }
    if (!credential.is_null()) {
        server["credential"] = std::move(credential);
    }
    return server;
}

TEST(RtcIceServers, KeepsOnlyTheKeysOfEachForm) {
    json relay = turn("turns:relay.example:5349?transport=tcp");
    relay["credentialType"] = "password";
    // A STUN server has no use for a username, so this one must be dropped without the server
    // being refused. The same goes for credentialType on the relay.
    json plain = stun({"stun:stun.example.net:3478", "stun:10.0.0.1:19302"});
    plain["username"] = "ignored";
    const std::vector<RtcIceServer> servers =
        rtc_ice_servers::validated(json::array({plain, relay}));
    ASSERT_EQ(servers.size(), 2U);
    // Comparing whole values also shows that the STUN server keeps its default credentials, while
    // the relay has both texts and true as its last member.
    EXPECT_EQ(servers[0], (RtcIceServer{{"stun:stun.example.net:3478", "stun:10.0.0.1:19302"}}));
    EXPECT_EQ(servers[1],
              (RtcIceServer{{"turns:relay.example:5349?transport=tcp"}, "user", "secret", true}));
    EXPECT_EQ(
        rtc_ice_servers::validated(json::array({turn("turn:relay.example:3478?transport=udp")}))[0]
            .urls,
        QStringList{"turn:relay.example:3478?transport=udp"});
}

TEST(RtcIceServers, RefusesWithTheTextOfTheFirstFault) {
    // 60 characters is the longest username or credential accepted. The table refuses 61 for each
    // of them alone, and the last check accepts 60 for both at once.
    const std::string longest(60, 'c');
    const std::string tooLong(61, 'c');
    const json fine = stun({"stun:stun.example.net:3478"});
    // The mixed row carries credentials, so its refusal can only come from the URLs. The row with
    // a line feed matters because in many regular expression dialects $ also matches before a
    // final line feed. In the last row the first server is valid, which must not excuse the null
    // after it.
    const struct {
        const char* what;
        json ice;
        const char* error;
    } cases[] = {
        {"not a list", json::object({{"urls", {"stun:a.example:3478"}}}),
         "WebRTC ICE configuration"},
        {"no server", json::array(), "WebRTC ICE configuration"},
        {"three servers", json::array({fine, fine, fine}), "WebRTC ICE configuration"},
        {"server not a map", json::array({"stun:a.example:3478"}), "WebRTC ICE server"},
        {"urls missing", json::array({json::object()}), "WebRTC ICE URLs"},
        {"urls a text", json::array({json{{"urls", "stun:a.example:3478"}}}), "WebRTC ICE URLs"},
        {"no url", json::array({stun({})}), "WebRTC ICE URLs"},
        {"seven urls",
         json::array({stun({"stun:a.example:1", "stun:a.example:11", "stun:a.example:12",
                            "stun:a.example:13", "stun:a.example:14", "stun:a.example:15",
                            "stun:a.example:16"})}),
         "WebRTC ICE URLs"},
        {"url not text", json::array({json{{"urls", {3478}}}}), "WebRTC ICE URLs"},
        {"one-digit port", json::array({stun({"stun:a.example:1"})}), "WebRTC ICE URLs"},
        {"host of two", json::array({stun({"stun:ab:3478"})}), "WebRTC ICE URLs"},
        {"line feed after the port", json::array({stun({"stun:a.example:3478\n"})}),
         "WebRTC ICE URLs"},
        {"non-ASCII digits", json::array({stun({"stun:a.example:\xd9\xa3\xd9\xa4"})}),
         "WebRTC ICE URLs"},
        {"STUN and TURN mixed",
         json::array({json{{"urls", {"stun:a.example:3478", "turn:a.example:3478?transport=udp"}},
                           {"username", "u"},
                           {"credential", "c"}}}),
         "WebRTC ICE URLs"},
        {"TURN without transport", json::array({turn("turn:relay.example:3478")}),
         "WebRTC ICE URLs"},
        {"TURN over another transport",
         json::array({turn("turn:relay.example:3478?transport=tls")}), "WebRTC ICE URLs"},
        {"username missing", json::array({turn("turn:relay.example:3478?transport=udp", nullptr)}),
         "WebRTC relay credentials"},
        {"credential not text",
         json::array({turn("turn:relay.example:3478?transport=udp", "u", 7)}),
         "WebRTC relay credentials"},
        {"credential of 61",
         json::array({turn("turn:relay.example:3478?transport=udp", "u", tooLong)}),
         "WebRTC relay credentials"},
        {"username of 61", json::array({turn("turn:relay.example:3478?transport=udp", tooLong)}),
         "WebRTC relay credentials"},
        {"second server bad", json::array({fine, json(nullptr)}), "WebRTC ICE server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            rtc_ice_servers::validated(c.ice);
            // Reached only if nothing was thrown. It records the failure and lets the loop go on
            // to the next row.
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message().toStdString(), c.error);
        }
    }
    EXPECT_NO_THROW(rtc_ice_servers::validated(
        json::array({turn("turn:relay.example:3478?transport=udp", longest, longest)})));
}

}  // namespace
}  // namespace varnek
