#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json.hpp>

namespace varnek {

enum class DmdataAuthMode { none, apiKey, oauth2 };

// The fields DmdataCredentials::copyWith replaces where given.
struct DmdataCredentialChanges {
    std::optional<DmdataAuthMode> mode{};
    std::optional<QString> accessToken{};
    std::optional<QString> refreshToken{};
    std::optional<qint64> expiresAtMs{};
    std::optional<QString> scope{};
    std::optional<qint64> boundAtMs{};
};

// What the user bound of their DMDATA account. Replaced whole on every change;
// it holds keys and tokens, so it only ever goes to the secure store.
struct DmdataCredentials {
    DmdataAuthMode mode = DmdataAuthMode::none;
    QString apiKey{};
    QString clientId{};
    // Empty for an authorisation-code binding; sent only when non-empty.
    QString clientSecret{};
    QString redirectUri{};
    QString accessToken{};
    QString refreshToken{};
    qint64 expiresAtMs = 0;
    QString scope{};
    qint64 boundAtMs = 0;

    // Tokens this close to their expiry are renewed before use.
    static constexpr qint64 kRefreshMarginMs = 300'000;
    // The token lifetime assumed when the token endpoint names none.
    static constexpr qint64 kDefaultExpiresInSeconds = 21'600;

    bool isBound() const;
    bool needsRefresh(qint64 nowMs) const;
    // The account line of the settings page; never shows a secret or the client id.
    QString maskedDisplay() const;

    // The client fields are always given; the API key is always carried over.
    DmdataCredentials copyWith(const QString& newClientId, const QString& newClientSecret,
                               const QString& newRedirectUri,
                               const DmdataCredentialChanges& changes = {}) const;

    // The OAuth2 binding after an answer of the token endpoint at nowMs: its
    // tokens, scope and lifetime ("expires_in" seconds, 0 to about a century).
    // Without a refresh token in the answer, fallbackRefreshToken is kept, or
    // the one held when that is empty.
    DmdataCredentials withTokenAnswer(const nlohmann::json& answer,
                                      const QString& fallbackRefreshToken, qint64 nowMs) const;

    nlohmann::ordered_json toJson() const;
    // Throws nlohmann::json::exception when a time key holds a value that is no number;
    // times past the signed 64-bit range are clamped to ±9.2e18.
    static DmdataCredentials fromJson(const nlohmann::json& object);
    // The record as the secure store or the older file keeps it; an unbound one when the
    // text is no JSON object, nests deeper than json_depth allows or fromJson refuses it.
    static DmdataCredentials fromStoredText(const QByteArray& text);

    friend bool operator==(const DmdataCredentials&, const DmdataCredentials&) = default;
};

}  // namespace varnek
