#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace varnek::rtc_peer_request {

// Far longer than any cache request of ours; it also bounds how deeply one can nest.
inline constexpr qsizetype kMaxText = 1'500;

// The cache request that a requester sends as the first message of an accepted channel: a
// text of at most kMaxText characters holding a JSON object. Throws FormatError
// "Peer request" for anything else, binary bytes included.
nlohmann::json read(const std::variant<QString, QByteArray>& first);

}  // namespace varnek::rtc_peer_request
