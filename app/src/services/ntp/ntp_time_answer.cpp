/*
 * Parses the time service's JSON answer without exceptions and yields its milliseconds, or nothing
 * when a check fails.
 */
#include "services/ntp/ntp_time_answer.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace varnek::ntp_time_answer {

std::optional<qint64> serverMillis(const QByteArray& body) {
    const nlohmann::json answer =
        nlohmann::json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (!answer.is_object()) {
        return std::nullopt;
    }
    const auto it = answer.find("unixMillis");
    if (it == answer.end() || !it->is_number_unsigned()) {
        return std::nullopt;
    }
    const std::uint64_t millis = it->get<std::uint64_t>();
    // Compared while still unsigned: a value above the signed range would turn negative in the
    // cast and slip under the limit.
    if (millis > static_cast<std::uint64_t>(kMaxUnixMillis)) {
        return std::nullopt;
    }
    return static_cast<qint64>(millis);
}

}  // namespace varnek::ntp_time_answer
