#include "plugins/protocol/plugin_offer_data.h"

#include <nlohmann/json.hpp>

#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

PluginTileData PluginTileData::fromJson(const nlohmann::ordered_json& json) {
    // Read only to refuse a zoom that is no integer, as the reader always did.
    plugin_item_fields::integer(json, {"maxZoom"});
    return {plugin_item_fields::idOf(json, "tile_")};
}

PluginActionData PluginActionData::fromJson(const nlohmann::ordered_json& json) {
    return {plugin_item_fields::idOf(json, "act_")};
}

PluginNotificationData PluginNotificationData::fromJson(const nlohmann::ordered_json& json) {
    return {plugin_item_fields::idOf(json, "ntf_")};
}

}  // namespace varnek
