#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek::iso_time {

// UTC ISO-8601 with milliseconds and "Z": "2024-01-01T00:00:00.000Z".
// Every time on the wire and in sort keys is written by this.
QString format(qint64 epochMs);

// Reads an ISO-8601 date-time: a date as YYYY-MM-DD or YYYYMMDD, optionally "T"
// or a space and a time of HH, HH:MM or HH:MM:SS with an optional fraction,
// optionally "Z" or an offset (+09:00, +0900, +09). A text without a zone is the
// computer's local time, as feeds, bulletins and plugins mean it. Blanks around
// the text are allowed; nothing for anything else.
std::optional<qint64> parse(const QString& text);

}  // namespace varnek::iso_time
