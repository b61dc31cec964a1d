/*
 * Converts one setting between its JSON object and the struct. Reading accepts incomplete entries,
 * since empty and repeated keys are judged later by the manifest's validate, which sees the whole
 * list.
 */
#include "plugins/manifest/plugin_setting_def.h"

#include "plugins/protocol/plugin_item_fields.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

PluginSettingDef PluginSettingDef::fromJson(const nlohmann::ordered_json& json) {
    using plugin_item_fields::text;
    PluginSettingDef setting;
    setting.key = text(json, {"key"});
    setting.label = text(json, {"label", "key"});
    // A missing or unknown type, such as "slider", becomes text without a message.
    setting.type = settingTypeFromId(text(json, {"type"}));
    // An explicit null is treated like a missing default. As toJson writes a missing default as
    // null, reading that back gives an equal setting.
    if (const nlohmann::ordered_json& value = plugin_protocol::member(json, "default");
        !value.is_null()) {
        setting.defaultValue = value;
    }
    setting.options = plugin_protocol::textList(plugin_protocol::member(json, "options"));
    setting.description = text(json, {"description"});
    return setting;
}

nlohmann::ordered_json PluginSettingDef::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["key"] = key.toStdString();
    json["label"] = label.toStdString();
    json["type"] = id(type).toString().toStdString();
    json["default"] = defaultValue.value_or(nullptr);
    json["options"] = plugin_protocol::textArray(options);
    json["description"] = description.toStdString();
    return json;
}

}  // namespace varnek
