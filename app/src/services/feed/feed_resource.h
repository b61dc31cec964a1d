#pragma once

#include <QtGlobal>

#include <optional>

#include <nlohmann/json.hpp>

namespace varnek {

// One signed product of a feed scope. No data and expiresAt 0 means the
// scope is switched off.
struct FeedResource {
    std::optional<nlohmann::json> data;  // none for a switched-off scope or a null product
    qint64 expiresAt = 0;                // ms since 1970-01-01 UTC

    bool isSwitchedOff() const { return !data && expiresAt == 0; }

    friend bool operator==(const FeedResource&, const FeedResource&) = default;
};

}  // namespace varnek
