#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

// Typed access to the members of JSON objects for strict readers (feed
// records, the settings file). A value of the wrong type fails with
// TypeError naming the key ("latitude is not a number"); for the require*
// functions a missing member and JSON null fail too ("id is missing"), for
// the optional* functions they give nothing. Both are format errors.
namespace varnek::json_members {

using Json = nlohmann::json;

// Instants further than this from 1970 (100,000,000 days) are beyond the calendar's range.
inline constexpr qint64 kMaxEpochMs = 8'640'000'000'000'000;

// The member, or null when it is absent or JSON null.
const Json* memberOf(const Json& object, const char* key);
const nlohmann::ordered_json* memberOf(const nlohmann::ordered_json& object, const char* key);

// Checks of one value; what names it in the error.
const Json& requireObject(const Json& value, const char* what);
double numberValue(const Json& value, const char* what);
// Integers beyond 64 bits fail too.
qint64 integerValue(const Json& value, const char* what);
QString textValue(const Json& value, const char* what);
bool booleanValue(const Json& value, const char* what);
// An integer of epoch milliseconds as a UTC date-time (the range of requireUtcTime).
QDateTime utcTimeValue(const Json& value, const char* what);

qint64 requireInteger(const Json& object, const char* key);
std::optional<qint64> optionalInteger(const Json& object, const char* key);

double requireNumber(const Json& object, const char* key);
std::optional<double> optionalNumber(const Json& object, const char* key);

QString requireText(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key);
std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key);

bool requireBoolean(const Json& object, const char* key);

// An array member.
const Json& requireArray(const Json& object, const char* key);
// An array member of texts only.
QStringList requireTextList(const Json& object, const char* key);

// An instant in epoch milliseconds as a UTC date-time, shifted by offsetHours
// (the calendar fields then read as that zone's). Times beyond 100,000,000
// days of the epoch fail with RangeError.
QDateTime requireUtcTime(const Json& object, const char* key, int offsetHours = 0);
std::optional<QDateTime> optionalUtcTime(const Json& object, const char* key);

}  // namespace varnek::json_members
