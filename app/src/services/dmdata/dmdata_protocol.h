#pragma once

#include <QString>
#include <QStringList>

namespace varnek::dmdata_protocol {

// The OAuth scopes the app asks for, in request order.
inline QStringList scopes() {
    return {QStringLiteral("contract.list"),        QStringLiteral("socket.list"),
            QStringLiteral("socket.start"),         QStringLiteral("socket.close"),
            QStringLiteral("telegram.list"),        QStringLiteral("telegram.data"),
            QStringLiteral("eew.get.forecast"),     QStringLiteral("telegram.get.earthquake"),
            QStringLiteral("parameter.earthquake"), QStringLiteral("parameter.tsunami"),
            QStringLiteral("parameter.realtime")};
}

inline QString scopeString() {
    return scopes().join(u' ');
}

// Paths on the authorisation host.
constexpr auto kAuthorizePath = "/account/oauth2/v1/auth";
constexpr auto kTokenPath = "/account/oauth2/v1/token";
constexpr auto kRevokePath = "/account/oauth2/v1/revoke";

// Paths on the API host.
constexpr auto kContractPath = "/v2/contract";
constexpr auto kSocketPath = "/v2/socket";

// The WebSocket subprotocol of the realtime channel.
constexpr auto kSubprotocol = "dmdata.v2";

}  // namespace varnek::dmdata_protocol
