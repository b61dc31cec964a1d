/*
 * Reads typed values out of parsed JSON, and throws with the caller's name for the value when it
 * does not fit. Lookup comes first and folds null into absence; then a required read throws while
 * an optional one returns nothing. A member that is present passes through the same type check
 * either way, so optional never excuses a wrong type. Times are read as integers first and then
 * range-checked as milliseconds since the epoch.
 */
#include "io/json/json_members.h"

#include <QTimeZone>

#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "io/format_error.h"

namespace varnek::json_members {
namespace {

constexpr qint64 kMsPerHour = 3'600'000;

[[noreturn]] void failType(const char* key, const char* problem) {
    throw TypeError(std::string(key) + ' ' + problem);
}

// Templated because Json and ordered_json are distinct types that need the same null rule. The
// pointer leads into object and is valid only while that lives unchanged.
template <typename AnyJson>
const AnyJson* presentMember(const AnyJson& object, const char* key) {
    // On a value that is not an object find returns end, so every key then counts as absent
    // instead of raising an error.
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

template <typename AnyJson>
std::optional<QString> optionalTextOf(const AnyJson& object, const char* key) {
    const AnyJson* member = presentMember(object, key);
    if (member == nullptr) {
        return std::nullopt;
    }
    if (!member->is_string()) {
        failType(key, "is not a text");
    }
    return QString::fromStdString(member->template get_ref<const std::string&>());
}

const Json& requireMember(const Json& object, const char* key) {
    const Json* member = memberOf(object, key);
    if (member == nullptr) {
        failType(key, "is missing");
    }
    return *member;
}

bool inTimeRange(qint64 epochMs) {
    return epochMs >= -kMaxEpochMs && epochMs <= kMaxEpochMs;
}

QDateTime utcTime(qint64 epochMs, const char* key, int offsetHours) {
    // Checked before the shift as well, so the addition cannot overflow.
    if (!inTimeRange(epochMs) || !inTimeRange(epochMs + offsetHours * kMsPerHour)) {
        throw RangeError(std::string(key) + " is out of range");
    }
    // The shift moves the clock reading while the zone stays UTC: epochMs 0 with offsetHours 8
    // gives 28,800,000 ms, which reads as 08:00 on 1 January 1970.
    return QDateTime::fromMSecsSinceEpoch(epochMs + offsetHours * kMsPerHour, QTimeZone::utc());
}

}  // namespace

const Json* memberOf(const Json& object, const char* key) {
    return presentMember(object, key);
}

const nlohmann::ordered_json* memberOf(const nlohmann::ordered_json& object, const char* key) {
    return presentMember(object, key);
}

const Json& requireObject(const Json& value, const char* what) {
    if (!value.is_object()) {
        failType(what, "is not an object");
    }
    return value;
}

double numberValue(const Json& value, const char* what) {
    if (!value.is_number()) {
        failType(what, "is not a number");
    }
    // Integers are accepted too; beyond 2^53 the double may round them.
    return value.get<double>();
}

qint64 integerValue(const Json& value, const char* what) {
    // A number written 1.0 is stored as floating point and refused. Unsigned values above the
    // qint64 maximum are refused as well, since 9223372036854775808 would otherwise turn negative
    // in the conversion.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() &&
         value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))) {
        failType(what, "is not an integer");
    }
    return value.get<qint64>();
}

QString textValue(const Json& value, const char* what) {
    if (!value.is_string()) {
        failType(what, "is not a text");
    }
    return QString::fromStdString(value.get_ref<const std::string&>());
}

bool booleanValue(const Json& value, const char* what) {
    if (!value.is_boolean()) {
        failType(what, "is not a boolean");
    }
    return value.get<bool>();
}

qint64 requireInteger(const Json& object, const char* key) {
    return integerValue(requireMember(object, key), key);
}

std::optional<qint64> optionalInteger(const Json& object, const char* key) {
    const Json* member = memberOf(object, key);
    return member ? std::optional(integerValue(*member, key)) : std::nullopt;
}

double requireNumber(const Json& object, const char* key) {
    return numberValue(requireMember(object, key), key);
}

std::optional<double> optionalNumber(const Json& object, const char* key) {
    const Json* member = memberOf(object, key);
    return member ? std::optional(numberValue(*member, key)) : std::nullopt;
}

QString requireText(const Json& object, const char* key) {
    return textValue(requireMember(object, key), key);
}

std::optional<QString> optionalText(const Json& object, const char* key) {
    return optionalTextOf(object, key);
}

std::optional<QString> optionalText(const nlohmann::ordered_json& object, const char* key) {
    return optionalTextOf(object, key);
}

bool requireBoolean(const Json& object, const char* key) {
    return booleanValue(requireMember(object, key), key);
}

const Json& requireArray(const Json& object, const char* key) {
    const Json& member = requireMember(object, key);
    if (!member.is_array()) {
        failType(key, "is not a list");
    }
    // Refers into object, so the caller must keep that document alive while using it.
    return member;
}

QStringList requireTextList(const Json& object, const char* key) {
    const Json& items = requireArray(object, key);
    // Errors name the list rather than an index: a bad item under "ids" reports "ids[] is not a
    // text".
    const std::string itemName = std::string(key) + "[]";
    QStringList texts;
    texts.reserve(qsizetype(items.size()));
    for (const Json& item : items) {
        texts.append(textValue(item, itemName.c_str()));
    }
    return texts;
}

QDateTime utcTimeValue(const Json& value, const char* what) {
    return utcTime(integerValue(value, what), what, 0);
}

QDateTime requireUtcTime(const Json& object, const char* key, int offsetHours) {
    return utcTime(requireInteger(object, key), key, offsetHours);
}

std::optional<QDateTime> optionalUtcTime(const Json& object, const char* key) {
    const std::optional<qint64> epochMs = optionalInteger(object, key);
    // Zero is a valid instant: the test is on the optional, not on the number.
    return epochMs ? std::optional(utcTime(*epochMs, key, 0)) : std::nullopt;
}

}  // namespace varnek::json_members
