#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <nlohmann/json_fwd.hpp>

// Typed member access for the readers of feed records. A member of the wrong
// type fails with FormatError naming the key; for the require* functions a
// missing member and JSON null fail too, for the optional* functions they give
// nothing.
namespace varnek::feed_json {

using Json = nlohmann::json;

// The value itself when it is an object; what names it in the error.
const Json& requireObject(const Json& value, const char* what);

qint64 requireInteger(const Json& object, const char* key);
std::optional<qint64> optionalInteger(const Json& object, const char* key);

double requireNumber(const Json& object, const char* key);
std::optional<double> optionalNumber(const Json& object, const char* key);

QString requireText(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key);

// An array member.
const Json& requireArray(const Json& object, const char* key);

// An instant in epoch milliseconds as a UTC date-time, shifted by offsetHours
// (the calendar fields then read as that zone's). Times beyond 100,000,000
// days of the epoch fail as out of range.
QDateTime requireUtcTime(const Json& object, const char* key, int offsetHours = 0);
std::optional<QDateTime> optionalUtcTime(const Json& object, const char* key);

// The element as a number; what names it in the error.
double numberValue(const Json& value, const char* what);

}  // namespace varnek::feed_json
