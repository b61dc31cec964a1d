/*
 * Reads the service's challenge, tests that it fits the request, and lays out the bytes to sign.
 * The feed client calls fromAnswer, check and proof in that order, so it signs a challenge that
 * has passed the check.
 */
#include "services/feed/catalog_challenge.h"

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "services/cloud/cloud_api.h"
#include "services/cloud/cloud_error.h"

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
    // Absent and null differ here: null leaves the scope empty, which stands for the catalogue.
    if (scope == answer.end()) {
        throw TypeError("scope is missing");
    }
    if (!scope->is_null()) {
        challenge.scope = members::textValue(*scope, "scope");
    }
    challenge.expiresAt = members::requireInteger(answer, "expiresAt");
    return challenge;
}

void CatalogChallenge::check(const std::optional<QString>& expectedScope,
                             const QString& expectedFeedKey, const QString& expectedDeviceId,
                             qint64 nowMs) const {
    constexpr qint64 kMaxAheadMs = 60'000;
    const auto mismatch = [] { return CloudError(QStringLiteral("feed_challenge_mismatch")); };
    // Two optionals are equal when both are empty or both hold the same text, so a catalogue
    // request rejects a challenge that carries a scope.
    if (scope != expectedScope) {
        throw mismatch();
    }
    // Kept apart from the mismatch code because updates() ends on feed_key_required but reconnects
    // after a mismatch.
    if (feedKey != expectedFeedKey) {
        throw CloudError(QStringLiteral("feed_key_required"));
    }
    // An expiry equal to nowMs has already run out; nowMs + 60,000 still passes and nowMs + 60,001
    // does not.
    if (deviceId != expectedDeviceId || platform != QLatin1String(CloudApi::kPlatform) ||
        build != CloudApi::kBuildNumber || expiresAt <= nowMs || expiresAt > nowMs + kMaxAheadMs) {
        throw mismatch();
    }
}

QByteArray CatalogChallenge::proof(const QString& streamUrl, const QString& keyAgreement,
                                   const std::optional<QString>& peer) const {
    // Position gives each item its meaning, so the order is part of what is signed. Account and
    // build stay JSON numbers.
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
