/*
 * Converts the plugin store between its JSON text and two ordered maps keyed by plugin id, one of
 * states and one of configurations. Reading is lenient, so a damaged entry does not cost the
 * others theirs, and writing follows the order kept in each map.
 */
#include "plugins/state/plugin_store_data.h"

#include <string_view>

#include "io/json/ordered_json_reader.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

PluginStoreData PluginStoreData::decode(QByteArrayView text) {
    if (text.trimmed().isEmpty()) {
        return {};
    }
    ordered_json_reader::Reading reading =
        ordered_json_reader::read(std::string_view(text.data(), std::size_t(text.size())));
    // Text that does not parse gives an empty store, just as blank text does.
    return reading.value ? fromJson(*reading.value) : PluginStoreData{};
}

PluginStoreData PluginStoreData::fromJson(const nlohmann::ordered_json& json) {
    using plugin_protocol::member;
    PluginStoreData store;
    if (const PluginJson& states = member(json, "states"); states.is_object()) {
        for (const auto& [id, value] : states.items()) {
            const QString key = QString::fromStdString(id);
            store.states.insert(key, PluginState::fromJson(key, value));
        }
    }
    if (const PluginJson& configs = member(json, "configs"); configs.is_object()) {
        for (const auto& [id, value] : configs.items()) {
            // A configuration that is not an object is kept as an empty one, so its id is not
            // lost.
            store.configs.insert(QString::fromStdString(id),
                                 value.is_object() ? value : PluginJson::object());
        }
    }
    return store;
}

nlohmann::ordered_json PluginStoreData::toJson() const {
    PluginJson json = PluginJson::object();
    json["version"] = 1;
    PluginJson& stateObjects = json["states"] = PluginJson::object();
    for (const QString& id : states.order) {
        stateObjects[id.toStdString()] = states.values.value(id).toJson();
    }
    // ordered_json holds its members in a vector, so adding this key may move them; stateObjects
    // must not be used from here on.
    PluginJson& configObjects = json["configs"] = PluginJson::object();
    for (const QString& id : configs.order) {
        configObjects[id.toStdString()] = configs.values.value(id);
    }
    return json;
}

QByteArray PluginStoreData::encode() const {
    // Invalid UTF-8 is written as replacement characters; the default handler would make dump
    // throw.
    return QByteArray::fromStdString(
        toJson().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace varnek
