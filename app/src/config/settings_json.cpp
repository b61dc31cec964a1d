/*
 * Converts settings.json to a Settings record and back. Both directions walk the same key table
 * and let overload resolution on the entry's type choose the rule for reading or writing it, so a
 * new kind of key needs a readKey() and a fitting writeKey(). Reading fills a record of defaults
 * and reports bad content as FormatError; writing keeps the table's order.
 */
#include "config/settings_json.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "config/settings_keys.h"
#include "io/format_error.h"
#include "io/json/json_depth.h"
#include "io/json/json_members.h"

namespace varnek::settings_json {

namespace {

using Json = nlohmann::json;
using json_members::integerValue;
using json_members::memberOf;
using json_members::numberValue;

QString readText(const Json& value) {
    // A string bypasses dump(), which would add quotes; the number 35.5 comes out as the text
    // 35.5.
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

qint64 truncateToInteger(double number) {
    // Saturates: a double beyond the 64-bit range has no integer to truncate to.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // The upper test includes the limit because 2^63 itself does not fit; the lower one excludes
    // it because -2^63 does.
    if (number >= kLimit) {
        return std::numeric_limits<qint64>::max();
    }
    if (number < -kLimit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(std::trunc(number));
}

void readKey(const Json& object, const TextKey& key, Settings& settings) {
    if (const Json* value = memberOf(object, key.key)) {
        settings.*key.member = readText(*value);
    }
}

void readKey(const Json& object, const BoolKey& key, Settings& settings) {
    if (const Json* value = memberOf(object, key.key)) {
        settings.*key.member = json_members::booleanValue(*value, key.key);
    }
}

void readKey(const Json& object, const NumberKey& key, Settings& settings) {
    const Json* value = memberOf(object, key.key);
    const char* name = key.key;
    // The old name counts only when the current key gave nothing, and the name actually used is
    // passed on with the value.
    if (value == nullptr && key.fallbackKey != nullptr) {
        value = memberOf(object, key.fallbackKey);
        name = key.fallbackKey;
    }
    if (value != nullptr) {
        settings.*key.member = numberValue(*value, name);
    }
}

void readKey(const Json& object, const IntegerKey& key, Settings& settings) {
    if (const Json* value = memberOf(object, key.key)) {
        settings.*key.member = key.truncatedNumber ? truncateToInteger(numberValue(*value, key.key))
                                                   : integerValue(*value, key.key);
    }
}

void readKey(const Json& /*object*/, const FixedKey& /*key*/, Settings& /*settings*/) {}

// Preferred to the template below for text keys, so a secret is never written to the file.
void writeKey(nlohmann::ordered_json& object, const TextKey& key, const Settings& settings) {
    if (!key.secret) {
        object[key.key] = (settings.*key.member).toStdString();
    }
}

// Serves the boolean, number and integer keys; the overloads for text and fixed keys win over it.
template <typename Key>
void writeKey(nlohmann::ordered_json& object, const Key& key, const Settings& settings) {
    object[key.key] = settings.*key.member;
}

void writeKey(nlohmann::ordered_json& object, const FixedKey& key, const Settings& /*settings*/) {
    object[key.key] = key.written;
}

}  // namespace

Settings parse(const QByteArray& content) {
    // Checked on the raw bytes, before any tree is built.
    if (!json_depth::within(std::string_view(content.constData(), std::size_t(content.size())))) {
        throw FormatError("settings nest too deeply");
    }
    Json object;
    try {
        object = Json::parse(content.cbegin(), content.cend());
    } catch (const Json::exception& error) {
        // Not only syntax: a number beyond a double's range fails as out_of_range.
        throw FormatError(error.what());
    }
    if (!object.is_object()) {
        throw FormatError("settings are not a JSON object");
    }
    // A throw in the loop drops this local record, so no half-read settings get out.
    Settings settings;
    for (const SettingsKey& key : settingsKeys()) {
        std::visit([&](const auto& entry) { readKey(object, entry, settings); }, key);
    }
    return settings;
}

QByteArray serialize(const Settings& settings) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const SettingsKey& key : settingsKeys()) {
        std::visit([&](const auto& entry) { writeKey(object, entry, settings); }, key);
    }
    return QByteArray::fromStdString(object.dump());
}

}  // namespace varnek::settings_json
