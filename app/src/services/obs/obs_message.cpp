/*
 * Turns one text from OBS into an ObsMessage, or into none when it cannot be used.
 * ObsMessage::read checks the nesting depth, parses, chooses the kind from "op" and then fills
 * only the member that belongs to that kind. The helpers turn a member of the wrong JSON type into
 * an empty value, so a message is rejected only by the checks written out in read.
 */
#include "services/obs/obs_message.h"

#include <limits>

#include "io/json/json_depth.h"

namespace varnek {

namespace {

using nlohmann::json;

// json::value() throws when called on anything but an object, so a member passes through here
// before keys are looked up in it.
json objectOrEmpty(const json& value) {
    return value.is_object() ? value : json::object();
}

QString textOf(const json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// An integer within int's range; a larger one is not narrowed into another value.
std::optional<int> intOf(const json& value) {
    // The parser stores a non-negative integer as unsigned, so the two ranges are tested apart.
    // 3000000000 gives none, and so does 2.0, which is a float.
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= std::uint64_t(std::numeric_limits<int>::max()) ? std::optional(int(number))
                                                                        : std::nullopt;
    }
    const auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
               ? std::optional(int(number))
               : std::nullopt;
}

std::optional<ObsMessage::Kind> kindOf(const json& op) {
    using Kind = ObsMessage::Kind;
    const std::optional<int> code = intOf(op);
    if (!code) {
        return std::nullopt;
    }
    // An op code outside this list gives none: 5 yields Event, 3 yields nothing.
    for (const Kind kind : {Kind::Hello, Kind::Identified, Kind::Event, Kind::RequestResponse}) {
        if (*code == int(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

ObsMessage::Response responseOf(const json& d) {
    ObsMessage::Response response;
    response.requestId = textOf(d.value("requestId", json()));
    const json status = d.value("requestStatus", json());
    // Only a JSON true counts as success; 1, "true" or a missing member leads to the failure text
    // below.
    if (status.is_object() && status.value("result", json()) == json(true)) {
        response.succeeded = true;
        response.responseData = objectOrEmpty(d.value("responseData", json()));
        return response;
    }
    const json comment = status.is_object() ? status.value("comment", json()) : json();
    // Without a text comment, a refused StartRecord reads "StartRecord: failed".
    response.failure = textOf(d.value("requestType", json())) + QStringLiteral(": ") +
                       (comment.is_string() ? textOf(comment) : QStringLiteral("failed"));
    response.code = intOf(status.is_object() ? status.value("code", json()) : json());
    return response;
}

}  // namespace

std::optional<ObsMessage> ObsMessage::read(const QString& text) {
    const std::string utf8 = text.toStdString();
    if (!json_depth::within(utf8)) {
        return std::nullopt;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which is not an object
    // and so ends at the next check.
    const json message = json::parse(utf8, nullptr, false);
    if (!message.is_object()) {
        return std::nullopt;
    }
    const std::optional<Kind> kind = kindOf(message.value("op", json()));
    if (!kind) {
        return std::nullopt;
    }
    const json d = objectOrEmpty(message.value("d", json()));
    ObsMessage read;
    read.kind = *kind;
    switch (*kind) {
        case Kind::Hello: {
            const json authentication = d.value("authentication", json());
            if (authentication.is_object() && authentication.value("salt", json()).is_string() &&
                authentication.value("challenge", json()).is_string()) {
                read.authentication = Authentication{textOf(authentication["salt"]),
                                                     textOf(authentication["challenge"])};
            }
            break;
        }
        case Kind::Identified:
            break;
        case Kind::Event: {
            const json type = d.value("eventType", json());
            if (!type.is_string()) {
                return std::nullopt;
            }
            read.event = ObsEvent{textOf(type), objectOrEmpty(d.value("eventData", json()))};
            break;
        }
        case Kind::RequestResponse:
            if (!d.value("requestId", json()).is_string()) {
                return std::nullopt;
            }
            read.response = responseOf(d);
            break;
    }
    return read;
}

}  // namespace varnek
