#pragma once

#include <QString>

#include <optional>

// One way of writing numbers and times across the interface.
namespace varnek::formatting {

// "不明" for NaN or infinity, the integer text when whole, else `decimals` decimals.
QString formatNumber(double value, int decimals = 1);

bool isKnownNumber(std::optional<double> value);

// Exactly `decimals` decimals of the value the double holds, halves away from zero (5.25 to one
// decimal reads "5.3", while 0.15, held as 0.1499…, reads "0.1"); a minus sign only when the
// written value is not zero, no digit grouping; "—" for NaN or infinity.
QString fixedDecimals(double value, int decimals);

// A date-time text as Japan time (UTC+9): "2024/01/01 09:00:00"; unreadable text unchanged.
QString formatJstDateTime(const QString& text);

// A date-time text as China time (UTC+8): "01/02 04:00"; unreadable text unchanged.
QString formatEventTime(const QString& text);

}  // namespace varnek::formatting
