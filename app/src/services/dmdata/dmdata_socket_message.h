#pragma once

#include <QString>

#include <optional>

#include "services/dmdata/telegrams/dmdata_telegram.h"

namespace varnek {

// One text message of the DMDATA realtime channel, as far as the client acts on it.
struct DmdataSocketMessage {
    enum class Kind { Start, Ping, Error, Data };

    Kind kind = Kind::Start;
    // Start: the socket id; ping: the ping id to answer; error: the server's
    // error ("WebSocket error" when it names none). Any JSON value reads as text.
    QString text{};
    // Error: the server is closing the channel.
    bool close = false;
    // Data: the telegram, none when the message carries no usable one.
    std::optional<DmdataTelegram> telegram{};

    // The message of a JSON object with a "type" the client knows; none for
    // anything else, malformed or too deeply nested JSON included.
    static std::optional<DmdataSocketMessage> read(const QString& text);
};

}  // namespace varnek
