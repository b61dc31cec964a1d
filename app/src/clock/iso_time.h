#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek::iso_time {

// UTC ISO-8601 with milliseconds and "Z": "2024-01-01T00:00:00.000Z".
// Every time on the wire and in sort keys is written by this.
QString format(qint64 epochMs);

// Reads an ISO-8601 date-time ("T" or a space between date and time, fractions
// and offset or "Z" optional); a text without a zone is the computer's local
// time, as feeds and bulletins mean it. Nothing for anything else.
std::optional<qint64> parse(const QString& text);

}  // namespace varnek::iso_time
