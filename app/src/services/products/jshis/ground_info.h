#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace varnek {

// The J-SHIS ground values of one mesh, or the answer that there are none.
struct GroundInfo {
    std::optional<double> arv600{};  // site amplification factor
    std::optional<double> avs{};
    std::optional<double> arv{};
    std::optional<QString> meshcode{};
    // When the values were obtained, epoch ms: the service's "at", or the start of a lookup
    // that gave no data.
    qint64 at = 0;
    // No data: outside Japan, switched off, failed, or so marked by the service.
    bool negative = false;

    // Reads the service's record (also a cache entry). A value of the wrong kind, or an "at"
    // that is not a finite number within ±8.64e15 ms, fails with a format error.
    static GroundInfo fromJson(const nlohmann::json& object);
    // {"arv600", "avs", "arv", "meshcode", "at", "negative"} in this order, null for none.
    nlohmann::ordered_json toJson() const;

    // Whether the entry still counts at nowMs: obtained at most 300 s ahead of it (clocks
    // differ) and less than lifetimeMs before it.
    bool isValid(qint64 nowMs, qint64 lifetimeMs) const;

    // An answer without data obtained at atMs.
    static GroundInfo negativeAt(qint64 atMs);

    friend bool operator==(const GroundInfo&, const GroundInfo&) = default;
};

}  // namespace varnek
