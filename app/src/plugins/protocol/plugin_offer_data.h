#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

// Offers of a basemap, a shortcut action and a notification. Only their ids are kept: they are
// counted and listed with the plugin's items, nothing acts on them.
namespace varnek {

struct PluginTileData {
    QString id{};

    // Without an "id" the offer gets "tile_" and a drawn number. Fails with RangeError for a
    // "maxZoom" that is no 64-bit integer, although nothing uses it.
    static PluginTileData fromJson(const nlohmann::ordered_json& json);

    bool operator==(const PluginTileData&) const = default;
};

struct PluginActionData {
    QString id{};

    // Without an "id" the offer gets "act_" and a drawn number; never fails.
    static PluginActionData fromJson(const nlohmann::ordered_json& json);

    bool operator==(const PluginActionData&) const = default;
};

struct PluginNotificationData {
    QString id{};

    // Without an "id" the offer gets "ntf_" and a drawn number; never fails.
    static PluginNotificationData fromJson(const nlohmann::ordered_json& json);

    bool operator==(const PluginNotificationData&) const = default;
};

}  // namespace varnek
