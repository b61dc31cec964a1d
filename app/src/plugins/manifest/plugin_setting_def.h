#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

#include <nlohmann/json.hpp>

#include "io/enum_names.h"

namespace varnek {

// The kind of a user setting: its editor and how a stored value is coerced.
enum class PluginSettingType { text, number, toggle, select };

// The ids in plugin.json are the names.
template <>
struct EnumNames<PluginSettingType> {
    static constexpr QStringView kType = u"PluginSettingType";
    static constexpr std::array<QStringView, 4> kNames{u"text", u"number", u"toggle", u"select"};
};

inline QStringView id(PluginSettingType type) {
    return enumName(type);
}
// The type of exactly this id; text for any other.
inline PluginSettingType settingTypeFromId(QStringView id) {
    return enumFromName<PluginSettingType>(id).value_or(PluginSettingType::text);
}

// One setting the user may configure for a plugin.
struct PluginSettingDef {
    QString key{};  // non-empty and unique within the manifest; offered to templates
    QString label{};
    PluginSettingType type = PluginSettingType::text;
    std::optional<nlohmann::ordered_json> defaultValue{};  // "default": any JSON value
    QStringList options{};                                 // the choices of a select setting
    QString description{};

    // Reads a setting object; anything else as an empty object (a setting with an empty key).
    // The label is the key's when "label" is missing. Never fails.
    static PluginSettingDef fromJson(const nlohmann::ordered_json& json);
    // Writes "default" as null when there is none.
    nlohmann::ordered_json toJson() const;

    bool operator==(const PluginSettingDef&) const = default;
};

}  // namespace varnek
