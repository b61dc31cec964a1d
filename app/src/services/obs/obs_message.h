#pragma once

#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace varnek {

// One server event of obs-websocket.
struct ObsEvent {
    QString eventType;
    nlohmann::json eventData;  // an object; empty when the server sent none
};

// One server message of obs-websocket version 5, as far as the client acts on it.
struct ObsMessage {
    // The numbers are the protocol's op codes.
    enum class Kind { Hello = 0, Identified = 2, Event = 5, RequestResponse = 7 };

    // Hello: what OBS asks the password proof to be made of; none when it asks for none.
    struct Authentication {
        QString salt;
        QString challenge;
    };
    // RequestResponse: the answer to one numbered request.
    struct Response {
        QString requestId;
        bool succeeded = false;
        nlohmann::json responseData;  // an object; empty when the server sent none
        // A failure's text: "<request type>: <comment or failed>", and its status code.
        QString failure;
        std::optional<int> code;
    };

    Kind kind = Kind::Hello;
    std::optional<Authentication> authentication;
    ObsEvent event;
    Response response;

    // The message of a JSON object whose "op" is one of the kinds (with its
    // "d", an object or taken as empty); an event needs a text "eventType", a
    // response a text "requestId". None for anything else, JSON nested deeper
    // than json_depth allows included.
    static std::optional<ObsMessage> read(const QString& text);
};

}  // namespace varnek
