/*
 * Looks up the members of plugin items under alternative keys and converts them to Qt and standard
 * types. Text, real numbers and colours pass the first present member straight to the converters
 * of plugin_protocol. Integers and times find the key first, because their errors name it.
 */
#include "plugins/protocol/plugin_item_fields.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "clock/iso_time.h"
#include "io/format_error.h"
#include "io/json/json_members.h"

namespace varnek::plugin_item_fields {

namespace {

// The key of the first member present, or null when none is.
const char* firstKey(const PluginJson& object, Keys keys) {
    for (const char* key : keys) {
        if (!plugin_protocol::member(object, key).is_null()) {
            return key;
        }
    }
    return nullptr;
}

std::optional<qint64> epochMsOf(const PluginJson& number) {
    // is_number_integer holds for unsigned numbers too, and the parser stores non-negative
    // integers as unsigned, so the second test sends those down the double path.
    if (number.is_number_integer() && !number.is_number_unsigned()) {
        return number.get<qint64>();
    }
    // Truncated toward zero; beyond 64 bits it is out of range anyway.
    const double truncated = std::trunc(number.get<double>());
    // Casting a double beyond 64 bits is undefined, so a large one such as 1e300 ends here, and
    // time() turns the empty result into its RangeError.
    if (std::fabs(truncated) > double(json_members::kMaxEpochMs)) {
        return std::nullopt;
    }
    return qint64(truncated);
}

// bounded() excludes its upper argument, so with "card_" the ids run from "card_1" to
// "card_1073741823".
QString generatedId(const char* prefix) {
    constexpr int kBeyondLargest = 1 << 30;
    return QString::fromLatin1(prefix) +
           QString::number(QRandomGenerator::global()->bounded(1, kBeyondLargest));
}

}  // namespace

QString text(const PluginJson& object, Keys keys, const QString& fallback) {
    return plugin_protocol::asString(plugin_protocol::firstMember(object, keys), fallback);
}

std::optional<QString> optionalText(const PluginJson& object, Keys keys) {
    const PluginJson& value = plugin_protocol::firstMember(object, keys);
    // Null is tested before the conversion, which keeps an absent member apart from one whose text
    // is empty.
    return value.is_null() ? std::nullopt : std::optional(plugin_protocol::asString(value));
}

bool isTrue(const PluginJson& object, const char* key) {
    const PluginJson& value = plugin_protocol::member(object, key);
    // The type is tested first because get<bool>() throws for anything but a boolean.
    return value.is_boolean() && value.get<bool>();
}

// Not the opposite of isTrue: for an absent member or the number 0 both return false.
bool isFalse(const PluginJson& object, const char* key) {
    const PluginJson& value = plugin_protocol::member(object, key);
    return value.is_boolean() && !value.get<bool>();
}

std::optional<double> real(const PluginJson& object, Keys keys) {
    return plugin_protocol::asDouble(plugin_protocol::firstMember(object, keys));
}

std::optional<qint64> integer(const PluginJson& object, Keys keys) {
    const char* key = firstKey(object, keys);
    if (key == nullptr) {
        return std::nullopt;
    }
    try {
        return plugin_protocol::asInt(plugin_protocol::member(object, key));
    } catch (const RangeError& error) {
        // Puts the key in front, so a refused priority reads "priority: " and then the converter's
        // message.
        throw RangeError(std::string(key) + ": " + error.what());
    }
}

std::optional<quint32> colour(const PluginJson& object, Keys keys) {
    return plugin_protocol::parseColor(plugin_protocol::firstMember(object, keys));
}

std::optional<QDateTime> time(const PluginJson& object, Keys keys) {
    const char* key = firstKey(object, keys);
    if (key == nullptr) {
        return std::nullopt;
    }
    const PluginJson& value = plugin_protocol::member(object, key);
    if (value.is_number()) {
        const std::optional<qint64> epochMs = epochMsOf(value);
        // epochMsOf bounds only what passes through a double; signed integers arrive unchecked, so
        // both limits are tested here.
        if (!epochMs || *epochMs < -json_members::kMaxEpochMs ||
            *epochMs > json_members::kMaxEpochMs) {
            throw RangeError(std::string(key) + " is beyond the calendar's range");
        }
        return QDateTime::fromMSecsSinceEpoch(*epochMs, QTimeZone::utc());
    }
    // Digits inside a JSON string are not taken as milliseconds; they go to the ISO parser like
    // other text.
    const std::optional<qint64> parsed = iso_time::parse(plugin_protocol::asString(value));
    if (!parsed) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(*parsed, QTimeZone::utc());
}

QString idOf(const PluginJson& object, const char* prefix) {
    const PluginJson& id = plugin_protocol::member(object, "id");
    // Only a missing or null id is replaced; a present one is kept even when its text is empty.
    return id.is_null() ? generatedId(prefix) : plugin_protocol::asString(id);
}

}  // namespace varnek::plugin_item_fields
