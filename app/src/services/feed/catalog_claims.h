#pragma once

#include <QtGlobal>

#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Checks of signed claims that fail with the caller's own error rather than
// a type error: a claim of another type simply does not match.
namespace varnek::catalog_claims {

inline bool textEquals(const nlohmann::json& claims, const char* key, const std::string& expected) {
    const auto claim = claims.find(key);
    return claim != claims.end() && claim->is_string() &&
           claim->get_ref<const std::string&>() == expected;
}

// An integer as written: 1.7e12 or a fractional number is not one, nor a
// number beyond 64 bits.
inline std::optional<qint64> integer(const nlohmann::json& claims, const char* key) {
    const auto claim = claims.find(key);
    if (claim == claims.end() || !claim->is_number_integer()) {
        return std::nullopt;
    }
    if (claim->is_number_unsigned() &&
        claim->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) {
        return std::nullopt;
    }
    return claim->get<qint64>();
}

}  // namespace varnek::catalog_claims
