/*
 * Reads one plugin log line by mapping its level word to the enum and taking its message as text.
 */
#include "plugins/protocol/plugin_log_data.h"

#include <nlohmann/json.hpp>

#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

namespace {

// The comparison is case-sensitive: "Error" matches no branch and ends as info, like the empty
// text of an absent level.
PluginLogLevel logLevelOfWord(const QString& word) {
    if (word == u"debug") {
        return PluginLogLevel::debug;
    }
    if (word == u"warning" || word == u"warn") {
        return PluginLogLevel::warning;
    }
    if (word == u"error") {
        return PluginLogLevel::error;
    }
    return PluginLogLevel::info;
}

}  // namespace

PluginLogData PluginLogData::fromJson(const nlohmann::ordered_json& json) {
    return {logLevelOfWord(plugin_item_fields::text(json, {"level"})),
            plugin_item_fields::text(json, {"message", "text"})};
}

}  // namespace varnek
