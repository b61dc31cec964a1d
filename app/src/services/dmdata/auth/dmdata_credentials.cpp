/*
 * Defines how a credential record behaves as a value: whether it counts as bound, when its token
 * is due, how it is shown, and how it goes to JSON and back. Changes are made by building a new
 * record from the old one, as withTokenAnswer does with a token endpoint's answer, and the caller
 * then replaces its own. The mode decides which fields count, so fields of the other mode may stay
 * filled without effect. Stored text that cannot be understood becomes an empty record instead of
 * an error.
 */
#include "services/dmdata/auth/dmdata_credentials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "io/json/json_depth.h"
#include "io/json/json_text.h"

namespace varnek {

namespace {

// These words are stored, and fromJson compares against the same ones; changing one here alone
// would make saved bindings load without their mode.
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

// A missing or null member counts as 0. Any other non-number throws a JSON type error, which
// fromStoredText catches, so one bad time discards the whole record.
qint64 dmdataTimeMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return 0;
    }
    if (!found->is_number()) {
        throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number",
                                                 &*found);
    }
    // Clamped: a number past the signed 64-bit range has no integer to truncate to.
    constexpr double kLimit = 9.2e18;
    if (found->is_number_float()) {
        // Fractions are cut off, so 1.9 gives 1, and 1e30 is held at 9.2e18, because converting a
        // double outside the range of the target integer is undefined.
        const double value = std::trunc(found->get<double>());
        return std::isfinite(value) ? static_cast<qint64>(std::clamp(value, -kLimit, kLimit)) : 0;
    }
    // The parser keeps non-negative integers as unsigned, which reach about 1.8e19, twice what
    // qint64 can hold. Negative ones take the signed path below.
    if (found->is_number_unsigned()) {
        return qint64(std::min(found->get<std::uint64_t>(), std::uint64_t(kLimit)));
    }
    return found->get<qint64>();
}

}  // namespace

bool DmdataCredentials::isBound() const {
    switch (mode) {
        case DmdataAuthMode::oauth2:
            // Either token is enough: with only a refresh token, the first request for a header
            // obtains an access token.
            return !accessToken.isEmpty() || !refreshToken.isEmpty();
        case DmdataAuthMode::apiKey:
            return !apiKey.trimmed().isEmpty();
        case DmdataAuthMode::none:
            break;
    }
    return false;
}

bool DmdataCredentials::needsRefresh(qint64 nowMs) const {
    // With no refresh token a renewal could not be sent, so the answer is false even for an
    // expired access token.
    if (mode != DmdataAuthMode::oauth2 || refreshToken.isEmpty()) {
        return false;
    }
    // Due from kRefreshMarginMs before the expiry, that moment included, so a token is not sent
    // out just as it runs out. An expiry of 0 counts as long past.
    return accessToken.isEmpty() || nowMs + kRefreshMarginMs >= expiresAtMs;
}

QString DmdataCredentials::maskedDisplay() const {
    switch (mode) {
        case DmdataAuthMode::oauth2:
            // Shows only whether a client id is set, not the id itself.
            return QStringLiteral("OAuth2 · ") +
                   (clientId.isEmpty() ? QStringLiteral("未设置") : QStringLiteral("CId.···"));
        case DmdataAuthMode::apiKey:
            // Shows the last four characters, so "abcdefgh" ends in "efgh". A key of four or fewer
            // would be shown whole that way, so it gets a fixed mask.
            return QStringLiteral("API Key ····") +
                   (apiKey.size() <= 4 ? QStringLiteral("****") : apiKey.right(4));
        case DmdataAuthMode::none:
            break;
    }
    return QStringLiteral("未绑定");
}

// The three texts always replace the old values, so passing an empty one clears the field. The
// members of changes replace only when set, and the API key is carried over unchanged.
DmdataCredentials DmdataCredentials::copyWith(const QString& newClientId,
                                              const QString& newClientSecret,
                                              const QString& newRedirectUri,
                                              const DmdataCredentialChanges& changes) const {
    DmdataCredentials copy = *this;
    copy.clientId = newClientId;
    copy.clientSecret = newClientSecret;
    copy.redirectUri = newRedirectUri;
    copy.mode = changes.mode.value_or(mode);
    copy.accessToken = changes.accessToken.value_or(accessToken);
    copy.refreshToken = changes.refreshToken.value_or(refreshToken);
    copy.expiresAtMs = changes.expiresAtMs.value_or(expiresAtMs);
    copy.scope = changes.scope.value_or(scope);
    copy.boundAtMs = changes.boundAtMs.value_or(boundAtMs);
    return copy;
}

// Builds the record that follows from a token answer, for a first binding as well as a renewal,
// and leaves this one untouched.
DmdataCredentials DmdataCredentials::withTokenAnswer(const nlohmann::json& answer,
                                                     const QString& fallbackRefreshToken,
                                                     qint64 nowMs) const {
    qint64 expiresInSeconds = kDefaultExpiresInSeconds;
    const auto expiresIn = answer.find("expires_in");
    // A lifetime that is missing, or sent as text such as "3600", leaves the default in place.
    if (expiresIn != answer.end() && expiresIn->is_number()) {
        const double seconds = std::trunc(expiresIn->get<double>());
        // A lifetime past a century is no lifetime a token endpoint means.
        constexpr double kMaxSeconds = 3.2e9;
        // 3600.7 is cut to 3600 and puts the expiry 3 600 000 ms after nowMs; -5 becomes 0, which
        // means already due. The upper bound also keeps the multiplication by 1000 far inside
        // qint64.
        expiresInSeconds = static_cast<qint64>(std::clamp(seconds, 0.0, kMaxSeconds));
    }
    DmdataCredentials next = *this;
    next.expiresAtMs = nowMs + 1000 * expiresInSeconds;
    const auto refresh = answer.find("refresh_token");
    // The fallback is used only when the member is absent. If the chosen text is empty, the
    // record's own refresh token stays.
    next.refreshToken =
        refresh != answer.end() ? json_text::toText(*refresh) : fallbackRefreshToken;
    if (next.refreshToken.isEmpty()) {
        next.refreshToken = refreshToken;
    }
    const auto access = answer.find("access_token");
    // An absent access token gives an empty one and not the old one, which would otherwise be
    // paired with the new expiry.
    next.accessToken = access != answer.end() ? json_text::toText(*access) : QString();
    // A token answer may leave out the scope when it is unchanged, so the old one is kept.
    if (const auto granted = answer.find("scope"); granted != answer.end()) {
        next.scope = json_text::toText(*granted);
    }
    // Keeps the time of the first binding across renewals.
    next.boundAtMs = boundAtMs != 0 ? boundAtMs : nowMs;
    next.mode = DmdataAuthMode::oauth2;
    return next;
}

// The member names must match those fromJson reads. The text contains the key, the secret and the
// tokens in plain form, so it must not reach a log.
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
    // A word other than the two below leaves the new record's initial mode, while the remaining
    // fields are still read.
    const QString modeText = json_text::memberText(object, "mode");
    if (modeText == QLatin1String("apiKey")) {
        record.mode = DmdataAuthMode::apiKey;
    } else if (modeText == QLatin1String("oauth2")) {
        record.mode = DmdataAuthMode::oauth2;
    }
    record.apiKey = json_text::memberText(object, "apiKey");
    record.clientId = json_text::memberText(object, "clientId");
    record.clientSecret = json_text::memberText(object, "clientSecret");
    record.redirectUri = json_text::memberText(object, "redirectUri");
    record.accessToken = json_text::memberText(object, "accessToken");
    record.refreshToken = json_text::memberText(object, "refreshToken");
    record.expiresAtMs = dmdataTimeMember(object, "expiresAtMs");
    record.scope = json_text::memberText(object, "scope");
    record.boundAtMs = dmdataTimeMember(object, "boundAtMs");
    return record;
}

// Takes text from the secure store or the legacy file. Text nested too deeply, broken JSON, a
// value that is no object and a time of the wrong type all end in the empty record.
DmdataCredentials DmdataCredentials::fromStoredText(const QByteArray& text) {
    // Reading a nested member as text writes it out, one call deeper per level.
    if (!json_depth::within(std::string_view(text.constData(), std::size_t(text.size())))) {
        return {};
    }
    try {
        const nlohmann::json value = nlohmann::json::parse(text.begin(), text.end());
        return value.is_object() ? fromJson(value) : DmdataCredentials{};
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

}  // namespace varnek
