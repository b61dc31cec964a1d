/*
 * Turns one text message of the channel into a DmdataSocketMessage by its "type", leaving the
 * payload of data messages to decodeTelegram().
 */
#include "services/dmdata/dmdata_socket_message.h"

#include <nlohmann/json.hpp>

#include "io/json/json_depth.h"
#include "io/json/json_text.h"

namespace varnek {

std::optional<DmdataSocketMessage> DmdataSocketMessage::read(const QString& text) {
    const std::string utf8 = text.toStdString();
    // Checked on the raw text, so input nested too deeply never reaches the parser.
    if (!json_depth::within(utf8)) {
        return std::nullopt;
    }
    // With exceptions turned off, malformed text gives a discarded value, which is_object()
    // refuses together with arrays and plain values.
    const nlohmann::json message = nlohmann::json::parse(utf8, nullptr, false);
    if (!message.is_object()) {
        return std::nullopt;
    }
    const QString type = json_text::memberText(message, "type");
    DmdataSocketMessage read;
    if (type == QLatin1String("start")) {
        read.kind = Kind::Start;
        read.text = json_text::memberText(message, "socketId");
    } else if (type == QLatin1String("ping")) {
        read.kind = Kind::Ping;
        read.text = json_text::memberText(message, "pingId");
    } else if (type == QLatin1String("error")) {
        read.kind = Kind::Error;
        const auto error = message.find("error");
        read.text =
            error == message.end() ? QStringLiteral("WebSocket error") : json_text::toText(*error);
        const auto close = message.find("close");
        // Only a JSON true counts; a missing flag, a number or the string "true" reads as false.
        read.close = close != message.end() && close->is_boolean() && close->get<bool>();
    } else if (type == QLatin1String("data")) {
        read.kind = Kind::Data;
        read.telegram = dmdata_telegram::decodeTelegram(message);
    } else {
        return std::nullopt;
    }
    return read;
}

}  // namespace varnek
