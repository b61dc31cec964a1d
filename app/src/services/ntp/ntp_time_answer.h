#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The body of the makers' time answer (GET /v1/time).
namespace varnek::ntp_time_answer {

// Bodies longer than this are refused while they arrive.
inline constexpr qsizetype kMaxBodyBytes = 1024;
// The last instant a date can name, in ms since the epoch.
inline constexpr qint64 kMaxUnixMillis = 8'640'000'000'000'000;

// The server time of a JSON object's "unixMillis": a whole number of
// milliseconds from 0 to kMaxUnixMillis. A fraction, a sign, malformed JSON or
// any other shape gives none.
std::optional<qint64> serverMillis(const QByteArray& body);

}  // namespace varnek::ntp_time_answer
