/*
 * Decides when DMDATA credentials count as bound or due for renewal, and carries them to and from
 * JSON. toJson and fromJson have to agree on key names and mode texts, or stored records lose
 * those values. On reading, a missing key gives an empty text or 0 and an unknown mode gives none,
 * while a time that is no number throws. copyWith and fromJson return new records, so a change
 * never alters the one held.
 */
#include "services/dmdata/dmdata_credentials.h"

#include <algorithm>
#include <cmath>

#include "io/json_text.h"

namespace varnek {

namespace {

// fromJson compares with these same texts, so a new mode needs an entry in both places.
QString dmdataModeText(DmdataAuthMode mode) {
    switch (mode) {
        case DmdataAuthMode::apiKey:
            return QStringLiteral("apiKey");
        case DmdataAuthMode::oauth2:
            return QStringLiteral("oauth2");
        case DmdataAuthMode::none:
            break;
    }
    return QStringLiteral("none");
}

QString dmdataTextMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? QString() : json_text::toText(*found);
}

// Missing and null both read as 0. A fraction is cut toward zero, so 1500.9 gives 1500.
qint64 dmdataTimeMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return 0;
    }
    if (!found->is_number()) {
        throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number",
                                                 &*found);
    }
    if (found->is_number_float()) {
        // Clamped: a double past the 64-bit range has no integer to truncate to.
        const double value = std::trunc(found->get<double>());
        // Just under the signed 64-bit maximum of about 9.22e18, so the cast after the clamp is
        // defined: 1e300 becomes 9.2e18. A value that is not finite gives 0.
        constexpr double kLimit = 9.2e18;
        return std::isfinite(value) ? static_cast<qint64>(std::clamp(value, -kLimit, kLimit)) : 0;
    }
    return found->get<qint64>();
}

}  // namespace

// Either token is enough for OAuth2, as a refresh token alone can still obtain an access token. An
// API key of blanks only does not count.
bool DmdataCredentials::isBound() const {
    switch (mode) {
        case DmdataAuthMode::oauth2:
            return !accessToken.isEmpty() || !refreshToken.isEmpty();
        case DmdataAuthMode::apiKey:
            return !apiKey.trimmed().isEmpty();
        case DmdataAuthMode::none:
            break;
    }
    return false;
}

// False without a refresh token, even when the access token has expired, because there is nothing
// to renew it with.
bool DmdataCredentials::needsRefresh(qint64 nowMs) const {
    if (mode != DmdataAuthMode::oauth2 || refreshToken.isEmpty()) {
        return false;
    }
    // Reaching the margin exactly counts: with expiresAtMs at 1'000'000, renewal is due from nowMs
    // 700'000 on.
    return accessToken.isEmpty() || nowMs + kRefreshMarginMs >= expiresAtMs;
}

QString DmdataCredentials::maskedDisplay() const {
    switch (mode) {
        case DmdataAuthMode::oauth2:
            return QStringLiteral("OAuth2 · ") +
                   (clientId.isEmpty() ? QStringLiteral("未设置") : QStringLiteral("CId.···"));
        case DmdataAuthMode::apiKey:
            // right(4) would show a key of four characters or fewer whole, so stars stand in for
            // it; "abcdef" shows "cdef".
            return QStringLiteral("API Key ····") +
                   (apiKey.size() <= 4 ? QStringLiteral("****") : apiKey.right(4));
        case DmdataAuthMode::none:
            break;
    }
    return QStringLiteral("未绑定");
}

DmdataCredentials DmdataCredentials::copyWith(const QString& newClientId,
                                              const QString& newClientSecret,
                                              const QString& newRedirectUri,
                                              const DmdataCredentialChanges& changes) const {
    DmdataCredentials copy = *this;
    copy.clientId = newClientId;
    copy.clientSecret = newClientSecret;
    copy.redirectUri = newRedirectUri;
    // value_or falls back only when a change is absent. A given empty text or 0 replaces the old
    // value, which is how a token can be cleared.
    copy.mode = changes.mode.value_or(mode);
    copy.accessToken = changes.accessToken.value_or(accessToken);
    copy.refreshToken = changes.refreshToken.value_or(refreshToken);
    copy.expiresAtMs = changes.expiresAtMs.value_or(expiresAtMs);
    copy.scope = changes.scope.value_or(scope);
    copy.boundAtMs = changes.boundAtMs.value_or(boundAtMs);
    return copy;
}

nlohmann::ordered_json DmdataCredentials::toJson() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["mode"] = dmdataModeText(mode).toStdString();
    object["apiKey"] = apiKey.toStdString();
    object["clientId"] = clientId.toStdString();
    object["clientSecret"] = clientSecret.toStdString();
    object["redirectUri"] = redirectUri.toStdString();
    object["accessToken"] = accessToken.toStdString();
    object["refreshToken"] = refreshToken.toStdString();
    object["expiresAtMs"] = expiresAtMs;
    object["scope"] = scope.toStdString();
    object["boundAtMs"] = boundAtMs;
    return object;
}

DmdataCredentials DmdataCredentials::fromJson(const nlohmann::json& object) {
    DmdataCredentials record;
    const QString modeText = dmdataTextMember(object, "mode");
    // Any other text leaves the mode at none, so the record reads as unbound although its
    // remaining fields are still filled.
    if (modeText == QLatin1String("apiKey")) {
        record.mode = DmdataAuthMode::apiKey;
    } else if (modeText == QLatin1String("oauth2")) {
        record.mode = DmdataAuthMode::oauth2;
    }
    record.apiKey = dmdataTextMember(object, "apiKey");
    record.clientId = dmdataTextMember(object, "clientId");
    record.clientSecret = dmdataTextMember(object, "clientSecret");
    record.redirectUri = dmdataTextMember(object, "redirectUri");
    record.accessToken = dmdataTextMember(object, "accessToken");
    record.refreshToken = dmdataTextMember(object, "refreshToken");
    record.expiresAtMs = dmdataTimeMember(object, "expiresAtMs");
    record.scope = dmdataTextMember(object, "scope");
    record.boundAtMs = dmdataTimeMember(object, "boundAtMs");
    return record;
}

}  // namespace varnek
