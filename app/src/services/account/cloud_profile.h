#pragma once

#include <QString>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// The signed-in user of the makers' service as an account answer gives it.
struct CloudProfile {
    QString username{};
    QString nickname{};
    QString bio{};
    QString accent = QStringLiteral("#78dfca");  // "#RRGGBB"
    QString avatar{};                            // base64 PNG, empty for none
    bool twoStep = false;

    // Fails with TypeError when "username" is missing or a present member has
    // another JSON type; absent optional members keep their defaults.
    static CloudProfile fromJson(const nlohmann::json& answer);

    friend bool operator==(const CloudProfile&, const CloudProfile&) = default;
};

// The user name of the signed-in profile; none while signed out.
inline std::optional<QString> signedInUserName(const std::optional<CloudProfile>& profile) {
    return profile ? std::optional(profile->username) : std::nullopt;
}

}  // namespace varnek
