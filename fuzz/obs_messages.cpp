// The messages OBS Studio sends over obs-websocket. A message reads as the kind its op names,
// or as none; what reads writes back to a message that reads the same.

#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "services/obs/obs_message.h"

namespace {

using namespace varnek;
using fuzz::promise;
using nlohmann::json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The message as OBS would send what was read; none for a failed response, whose parts
// the reader joins into one text.
std::optional<json> written(const ObsMessage& message) {
    // Starts as an empty object, not null, so a Hello without authentication and an Identified
    // still carry "d": {}.
    json d = json::object();
    switch (message.kind) {
        case ObsMessage::Kind::Hello:
            // The key is left out when nothing was read for it, so that the message read back has
            // no authentication either.
            if (message.authentication) {
                d["authentication"] = {{"salt", utf8(message.authentication->salt)},
                                       {"challenge", utf8(message.authentication->challenge)}};
            }
            break;
        case ObsMessage::Kind::Identified:
            break;
        case ObsMessage::Kind::Event:
            d = {{"eventType", utf8(message.event.eventType)},
                 {"eventData", message.event.eventData}};
            break;
        case ObsMessage::Kind::RequestResponse:
            if (!message.response.succeeded) {
                return std::nullopt;
            }
            // Failed responses have left above, so the result can be the constant true.
            d = {{"requestId", utf8(message.response.requestId)},
                 {"requestStatus", {{"result", true}}},
                 {"responseData", message.response.responseData}};
            break;
    }
    // Writes the enumerator's own number as the op, so the values of Kind have to stay equal to
    // the protocol's op numbers.
    return json{{"op", int(message.kind)}, {"d", d}};
}

// Compares the event and response parts whatever the kind, so a part the kind does not use must
// also come out the same from both reads.
bool same(const ObsMessage& left, const ObsMessage& right) {
    const auto sameAuthentication = [](const auto& a, const auto& b) {
        // Presence is compared first: once both sides agree, an empty a ends the test before
        // either optional is dereferenced.
        return a.has_value() == b.has_value() &&
               (!a || (a->salt == b->salt && a->challenge == b->challenge));
    };
    return left.kind == right.kind &&
           sameAuthentication(left.authentication, right.authentication) &&
           left.event.eventType == right.event.eventType &&
           left.event.eventData == right.event.eventData &&
           left.response.requestId == right.response.requestId &&
           left.response.succeeded == right.response.succeeded &&
           left.response.responseData == right.response.responseData;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ObsMessage> message = ObsMessage::read(text);
    if (!message) {
        return 0;
    }
    // This parse throws on bad text and nothing here catches it, so a message the reader accepts
    // must also be JSON to this parser.
    const json sent = json::parse(text.toStdString());
    // The lookup is on a const json, which cannot add a missing key, so it rests on the reader
    // giving a message only when op is there.
    promise(sent["op"] == int(message->kind), "a message is of the kind its op names");
    promise(message->event.eventData.is_object() || message->kind != ObsMessage::Kind::Event,
            "an event's data is an object");
    if (const std::optional<json> again = written(*message)) {
        const std::optional<ObsMessage> reread =
            ObsMessage::read(QString::fromStdString(again->dump()));
        promise(reread && same(*reread, *message), "a message written back reads the same");
    }
    return 0;
}
