/*
 * Reads and writes the permissions block and answers whether a host is listed, which the manifest
 * check asks for URL transports. toJson writes every flag, so one left out of plugin.json comes
 * back as an explicit false.
 */
#include "plugins/manifest/plugin_permissions.h"

#include <nlohmann/json.hpp>

#include "plugins/protocol/plugin_item_fields.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

PluginPermissions PluginPermissions::fromJson(const nlohmann::ordered_json& json) {
    return {.hosts = plugin_protocol::textList(plugin_protocol::member(json, "hosts")),
            .process = plugin_item_fields::isTrue(json, "process"),
            .alerts = plugin_item_fields::isTrue(json, "alerts"),
            .sound = plugin_item_fields::isTrue(json, "sound"),
            .overlay = plugin_item_fields::isTrue(json, "overlay")};
}

nlohmann::ordered_json PluginPermissions::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["hosts"] = plugin_protocol::textArray(hosts);
    json["process"] = process;
    json["alerts"] = alerts;
    json["sound"] = sound;
    json["overlay"] = overlay;
    return json;
}

bool PluginPermissions::allowsHost(const QString& host) const {
    const QString wanted = host.toLower();
    for (const QString& entry : hosts) {
        const QString allowed = entry.trimmed().toLower();
        // Without this, a blank entry would equal an empty host and allow it.
        if (allowed.isEmpty()) {
            continue;
        }
        // sliced(1) drops the star but keeps the dot: "*.example.com" becomes ".example.com",
        // which "api.example.com" and "a.b.example.com" end in, but "example.com" and
        // "myexample.com" do not.
        if (allowed == wanted ||
            (allowed.startsWith(u"*.") && wanted.endsWith(QStringView(allowed).sliced(1)))) {
            return true;
        }
    }
    return false;
}

}  // namespace varnek
