#include "services/feed/catalog_challenge.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json_members.h"

namespace varnek {

CatalogChallenge CatalogChallenge::fromAnswer(const nlohmann::json& answer) {
    namespace members = json_members;
    CatalogChallenge challenge;
    challenge.nonce = members::requireText(answer, "nonce");
    challenge.accountId = members::requireInteger(answer, "accountId");
    challenge.deviceId = members::requireText(answer, "deviceId");
    challenge.platform = members::requireText(answer, "platform");
    challenge.build = members::requireInteger(answer, "build");
    challenge.feedKey = members::requireText(answer, "feedKey");
    const auto scope = answer.find("scope");
    if (scope == answer.end()) {
        throw TypeError("scope is missing");
    }
    if (!scope->is_null()) {
        challenge.scope = members::textValue(*scope, "scope");
    }
    challenge.expiresAt = members::requireInteger(answer, "expiresAt");
    return challenge;
}

QByteArray CatalogChallenge::proof(const QString& streamUrl, const QString& keyAgreement,
                                   const std::optional<QString>& peer) const {
    nlohmann::json items = nlohmann::json::array({
        "varnek-feed-stream-v2",
        "POST",
        streamUrl.toStdString(),
        nonce.toStdString(),
        accountId,
        deviceId.toStdString(),
        platform.toStdString(),
        build,
        feedKey.toStdString(),
        keyAgreement.toStdString(),
    });
    if (scope) {
        items.push_back(scope->toStdString());
    }
    if (peer) {
        items.push_back(peer->toStdString());
    }
    // Compact, with non-ASCII characters as they are.
    return QByteArray::fromStdString(items.dump());
}

}  // namespace varnek
