#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

#include <nlohmann/json.hpp>

// How an answer of the makers' JSON service reads once its body is whole.
namespace varnek::cloud_answer {

inline constexpr std::chrono::seconds kMaxRetryAfter{86'400};

// The JSON object of a 2xx answer. Every other outcome fails with CloudError:
// "rate_limited" for 429, the service's own "error" code for a refusal that
// names one, and "network" for everything else (a body that is not a UTF-8
// JSON object or nests deeper than json_depth allows, an unnamed refusal). A refusal carries the
// wait that its Retry-After header asks for.
nlohmann::json decode(int status, const QByteArray& body,
                      const std::optional<QString>& retryAfterHeader, qint64 nowMs);

// The wait a Retry-After header asks for, in whole seconds or until an HTTP
// date, clamped to 0 .. kMaxRetryAfter; none when the header is missing or
// has neither form.
std::optional<std::chrono::milliseconds> retryAfter(const std::optional<QString>& header,
                                                    qint64 nowMs);

}  // namespace varnek::cloud_answer
