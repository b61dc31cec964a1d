#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

struct ServiceEndpoints;

// An update the makers' service offers. Only downloads over https on port 443
// from the makers' own host or the project's release page are accepted, so a
// tampered policy cannot point the user at an arbitrary file.
struct CloudUpdate {
    QString version{};  // three dot-separated numbers
    qint64 build = 0;   // above 0
    QUrl url{};
    QString sha256{};   // 64 lower-case hexadecimal digits
    QString summary{};  // empty when the service sent none

    // The offered update, or none when a rule fails. A present "url" or
    // "summary" that is not text fails with TypeError: that makes the whole
    // policy answer invalid rather than only the update.
    static std::optional<CloudUpdate> parse(const nlohmann::json& value,
                                            const ServiceEndpoints& endpoints);

    friend bool operator==(const CloudUpdate&, const CloudUpdate&) = default;
};

// The client policy of the makers' service: what is paused, the lowest build
// that may still run, and the announcement.
struct CloudPolicy {
    static constexpr qint64 kMaxMinimumBuild = 2'147'483'647;

    QString announcement{};
    bool registrationEnabled = true;
    bool accountMaintenance = false;
    qint64 minimumBuild = 0;  // 0 .. kMaxMinimumBuild
    QSet<QString> disabledFeatures{};
    QSet<QString> disabledSources{};
    std::optional<CloudUpdate> update{};

    // The policy of a client-configuration answer. Fails with TypeError when a
    // required member is missing or has another JSON type (integers only for
    // "minimumBuild", strings only in the two lists).
    static CloudPolicy fromJson(const nlohmann::json& map, const ServiceEndpoints& endpoints);

    // Unknown keys are allowed: only what the service names is paused.
    bool allows(const QString& feature) const { return !disabledFeatures.contains(feature); }
    bool source(const QString& id) const { return !disabledSources.contains(id); }

    friend bool operator==(const CloudPolicy&, const CloudPolicy&) = default;
};

// What the program knows of the makers' service: the policy in force and how
// the last request for it went.
struct CloudState {
    CloudPolicy policy{};
    bool checked = false;     // a policy request has completed since start
    bool online = false;      // the last policy request succeeded
    bool restricted = false;  // the service refused this device or its address
    // The last policy request failed because the service's certificate was refused.
    bool insecure = false;

    // Whether the account service may be used: online, not restricted, this
    // build still admitted and accounts allowed.
    bool accountReady() const;

    friend bool operator==(const CloudState&, const CloudState&) = default;
};

}  // namespace varnek
