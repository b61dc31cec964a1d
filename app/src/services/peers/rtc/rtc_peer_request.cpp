/*
 * Admits only short text as a channel's first message, testing kind and length before any parsing.
 */
#include "services/peers/rtc/rtc_peer_request.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"

namespace varnek::rtc_peer_request {

nlohmann::json read(const std::variant<QString, QByteArray>& first) {
    const QString* text = std::get_if<QString>(&first);
    if (text == nullptr || text->size() > kMaxText) {
        throw FormatError("Peer request");
    }
    // With exceptions off, broken JSON becomes a discarded value, which the object test below
    // refuses.
    nlohmann::json request = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!request.is_object()) {
        throw FormatError("Peer request");
    }
    return request;
}

}  // namespace varnek::rtc_peer_request
