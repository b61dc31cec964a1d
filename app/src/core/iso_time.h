#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek::iso_time {

// UTC ISO-8601 with milliseconds and "Z": "2024-01-01T00:00:00.000Z".
// Every time on the wire and in sort keys is written by this.
QString format(qint64 epochMs);

// Reads an ISO-8601 date-time with an offset or "Z" (fractions optional);
// a text without offset is taken as UTC. Nothing for anything else.
std::optional<qint64> parse(const QString& text);

}  // namespace varnek::iso_time
