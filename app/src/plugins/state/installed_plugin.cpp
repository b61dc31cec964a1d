/*
 * Builds the configuration a plugin actually runs with. resolvedConfig starts from the manifest's
 * defaults, lays the stored values over them, and then passes the declared settings through
 * coerced so that each has the form its type calls for.
 */
#include "plugins/state/installed_plugin.h"

#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

namespace {

PluginJson coerced(PluginSettingType type, const PluginJson& value) {
    switch (type) {
        case PluginSettingType::number:
            if (value.is_number() || value.is_string()) {
                // Text that reads as a number becomes one, so "3.5" turns into 3.5; a value that
                // cannot be converted is returned unchanged.
                if (const std::optional<double> number = plugin_protocol::asDouble(value)) {
                    return *number;
                }
            }
            return value;
        case PluginSettingType::toggle:
            // The number 1 counts as on, but the text "1" and the number 2 do not.
            return (value.is_boolean() && value.get<bool>()) ||
                   (value.is_string() && value.get_ref<const std::string&>() == "true") ||
                   (value.is_number() && value.get<double>() == 1.0);
        case PluginSettingType::text:
        case PluginSettingType::select:
            return value.is_string() ? value
                                     : PluginJson(plugin_protocol::asString(value).toStdString());
    }
    return value;
}

}  // namespace

InstalledPlugin InstalledPlugin::copyWith(nlohmann::ordered_json newConfig) const {
    InstalledPlugin copy = *this;
    copy.config = std::move(newConfig);
    return copy;
}

nlohmann::ordered_json InstalledPlugin::resolvedConfig() const {
    PluginJson resolved = manifest.defaultConfig();
    if (config.is_object()) {
        for (const auto& [key, value] : config.items()) {
            resolved[key] = value;
        }
    }
    for (const PluginSettingDef& setting : manifest.settings) {
        const std::string key = setting.key.toStdString();
        const auto found = resolved.find(key);
        // A stored null replaces the default and stays null; it is not coerced to false or to
        // text.
        if (found != resolved.end() && !found->is_null()) {
            *found = coerced(setting.type, *found);
        }
    }
    return resolved;
}

}  // namespace varnek
