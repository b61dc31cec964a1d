/*
 * Turns the JSON answer of the makers' service into a policy the program can act on.
 * CloudPolicy::fromJson reads the required members with helpers that throw, so a malformed answer
 * yields no policy at all, and hands the optional update to CloudUpdate::parse. That method mostly
 * answers none instead of throwing, so an unacceptable download is dropped while the rest of the
 * policy stays usable. CloudState::accountReady then weighs the policy together with how the last
 * request went.
 */
#include "services/cloud/cloud_policy.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "config/app_version.h"
#include "endpoints/service_endpoints.h"
#include "io/format_error.h"
#include "io/json/json_members.h"

namespace varnek {

namespace {

using nlohmann::json;

// A member that must be text when present; absent gives the empty text.
QString optionalTextMember(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? QString() : json_members::textValue(*found, key);
}

// The pattern must cover the whole text. With a plain search, a digest of 65 hexadecimal digits
// would pass the 64-digit rule, because a matching part lies inside it.
bool matchesWhole(const QString& pattern, const QString& text) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

bool isHttpsOn443(const QUrl& url) {
    return url.scheme() == QLatin1String("https") && url.port(443) == 443 &&
           url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

bool allowedPath(const QUrl& url, const ServiceEndpoints& endpoints) {
    // The encoded path, so an escaped separator cannot slip past the patterns.
    const QString path = url.path(QUrl::FullyEncoded);
    const QString host = url.host();
    if (host == endpoints.serviceBase.host()) {
        // Exactly one segment of two or more characters may follow: "/downloads/app.exe" passes,
        // while "/downloads/a/b" and anything holding a percent sign fail.
        return matchesWhole(QStringLiteral("/downloads/[A-Za-z0-9][A-Za-z0-9._-]+"), path);
    }
    if (!endpoints.codeHostingHost.isEmpty() &&
        host.compare(endpoints.codeHostingHost, Qt::CaseInsensitive) == 0) {
        // Owner and repository are escaped so that a dot in a name matches only a dot. Two further
        // segments must follow, the tag and the file name.
        const QString release = QStringLiteral("/%1/%2/releases/download/")
                                    .arg(QRegularExpression::escape(endpoints.releaseOwner),
                                         QRegularExpression::escape(endpoints.releaseRepository));
        return matchesWhole(release + QStringLiteral("[A-Za-z0-9._-]+/[A-Za-z0-9._-]+"), path);
    }
    return false;
}

bool positiveInteger(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        return false;
    }
    // The reader keeps every number without a sign as unsigned, zero included.
    if (found->is_number_unsigned()) {
        // The upper bound matters because parse reads the number as qint64: 9223372036854775808
        // would turn negative there.
        const std::uint64_t value = found->get<std::uint64_t>();
        return value > 0 && value <= std::uint64_t(std::numeric_limits<qint64>::max());
    }
    return found->get<qint64>() > 0;
}

bool textMatching(const json& object, const char* key, const QString& pattern) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() &&
           matchesWhole(pattern, QString::fromStdString(found->get<std::string>()));
}

QSet<QString> textSet(const json& object, const char* key) {
    QSet<QString> texts;
    for (const json& item : json_members::requireArray(object, key)) {
        texts.insert(json_members::textValue(item, key));
    }
    return texts;
}

bool requireBoolean(const json& object, const char* key) {
    const json* member = json_members::memberOf(object, key);
    if (member == nullptr) {
        throw TypeError(std::string(key) + " is missing");
    }
    return json_members::booleanValue(*member, key);
}

// Out-of-range integers are pulled to the nearest limit instead of failing: -3 becomes 0 and
// 5000000000 becomes 2147483647. Unsigned values take their own branch, since a huge one read as
// qint64 could turn negative and be clamped to 0, which would admit every build.
qint64 clampedMinimumBuild(const json& object) {
    const json* member = json_members::memberOf(object, "minimumBuild");
    if (member == nullptr || !member->is_number_integer()) {
        throw TypeError("minimumBuild is not an integer");
    }
    if (member->is_number_unsigned()) {
        return std::min<std::uint64_t>(member->get<std::uint64_t>(), CloudPolicy::kMaxMinimumBuild);
    }
    return std::clamp<qint64>(member->get<qint64>(), 0, CloudPolicy::kMaxMinimumBuild);
}

}  // namespace

std::optional<CloudUpdate> CloudUpdate::parse(const json& value,
                                              const ServiceEndpoints& endpoints) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    // A missing "url" gives an empty address, which is not valid, so the offer is dropped without
    // an exception.
    const QUrl url(optionalTextMember(value, "url"), QUrl::StrictMode);
    if (!url.isValid() || !isHttpsOn443(url)) {
        return std::nullopt;
    }
    if (!positiveInteger(value, "build") ||
        !textMatching(value, "version", QStringLiteral("\\d{1,6}\\.\\d{1,6}\\.\\d{1,6}")) ||
        !textMatching(value, "sha256", QStringLiteral("[a-f0-9]{64}"))) {
        return std::nullopt;
    }
    if (!allowedPath(url, endpoints)) {
        return std::nullopt;
    }
    return CloudUpdate{
        .version = QString::fromStdString(value.at("version").get<std::string>()),
        .build = value.at("build").get<qint64>(),
        .url = url,
        .sha256 = QString::fromStdString(value.at("sha256").get<std::string>()),
        .summary = optionalTextMember(value, "summary"),
    };
}

CloudPolicy CloudPolicy::fromJson(const json& map, const ServiceEndpoints& endpoints) {
    json_members::requireObject(map, "client configuration");
    CloudPolicy policy;
    policy.announcement = json_members::requireText(map, "announcement");
    policy.registrationEnabled = requireBoolean(map, "registrationEnabled");
    policy.accountMaintenance = requireBoolean(map, "accountMaintenance");
    policy.minimumBuild = clampedMinimumBuild(map);
    policy.disabledFeatures = textSet(map, "disabledFeatures");
    policy.disabledSources = textSet(map, "disabledSources");
    // The member may be absent; a JSON null is no object, so parse turns it into no update.
    if (const auto update = map.find("update"); update != map.end()) {
        policy.update = CloudUpdate::parse(*update, endpoints);
    }
    return policy;
}

bool CloudState::accountReady() const {
    return online && !restricted && policy.minimumBuild <= AppVersion::kBuildNumber &&
           policy.allows(QStringLiteral("account"));
}

}  // namespace varnek
