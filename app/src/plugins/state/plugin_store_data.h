#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include "io/insertion_ordered_map.h"
#include "plugins/state/plugin_state.h"

namespace varnek {

// What the plugin runtime keeps across runs in plugins_state.json: each plugin's state and its
// stored configuration (setting key -> value), both by plugin id in insertion order.
struct PluginStoreData {
    InsertionOrderedMap<PluginState> states{};
    InsertionOrderedMap<nlohmann::ordered_json> configs{};  // each an object

    // Reads the file's bytes: blank or malformed text (or text that is no UTF-8) is the empty
    // store. Never fails.
    static PluginStoreData decode(QByteArrayView text);
    // A value that is no object reads as an empty one; so do "states" and "configs", and each
    // configuration that is no object.
    static PluginStoreData fromJson(const nlohmann::ordered_json& json);
    // {"version": 1, "states": {...}, "configs": {...}}
    nlohmann::ordered_json toJson() const;
    // The file's bytes: UTF-8, two spaces per level, no final line break.
    QByteArray encode() const;

    bool operator==(const PluginStoreData&) const = default;
};

}  // namespace varnek
