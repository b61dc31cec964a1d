#pragma once

#include <QString>

#include <optional>

namespace varnek::http_reason_phrase {

// The standard reason phrase of an HTTP status, none for a status HTTP does not define.
std::optional<QString> of(int status);

}  // namespace varnek::http_reason_phrase
