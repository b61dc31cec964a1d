/*
 * Converts the transport block between JSON and the struct. Reading fills gaps with defaults and
 * does not check that the fields suit the type; the manifest's validate does that afterwards.
 * Optional texts that are absent stay absent when written, while method, args, headers and both
 * periods are always written.
 */
#include "plugins/manifest/plugin_transport.h"

#include <nlohmann/json.hpp>

#include "io/json/json_members.h"
#include "plugins/protocol/plugin_item_fields.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

namespace {

// Tests for presence, not content: an empty text that is present is written as "".
void putWhenPresent(PluginJson& json, const char* key, const std::optional<QString>& text) {
    if (text) {
        json[key] = text->toStdString();
    }
}

}  // namespace

PluginTransport PluginTransport::fromJson(const nlohmann::ordered_json& json) {
    using plugin_protocol::member;
    PluginTransport transport;
    if (!json.is_object()) {
        return transport;
    }
    // A missing or unknown type falls back to file. A manifest with type "ftp" and only a url is
    // therefore reported by validate as lacking transport.file.
    transport.type =
        transportTypeFromId(plugin_item_fields::text(json, {"type"})).value_or(transport.type);
    transport.file = json_members::optionalText(json, "file");
    transport.url = json_members::optionalText(json, "url");
    // Upper-casing lets "post" count as the "POST" the runtime looks for.
    transport.method = plugin_item_fields::text(json, {"method"}, transport.method).toUpper();
    transport.headers = plugin_protocol::textMap(member(json, "headers"));
    transport.body = json_members::optionalText(json, "body");
    transport.command = json_members::optionalText(json, "command");
    transport.args = plugin_protocol::textList(member(json, "args"));
    // No range is applied here, so 0 or a negative period is kept as read. The fallbacks 60 and 8
    // repeat the struct's initial values, which the early return above relies on; change them
    // together.
    transport.intervalSeconds =
        plugin_protocol::truncatedInteger(member(json, "intervalSeconds")).value_or(60);
    transport.timeoutSeconds =
        plugin_protocol::truncatedInteger(member(json, "timeoutSeconds")).value_or(8);
    return transport;
}

nlohmann::ordered_json PluginTransport::toJson() const {
    PluginJson json = PluginJson::object();
    json["type"] = id(type).toString().toStdString();
    putWhenPresent(json, "file", file);
    putWhenPresent(json, "url", url);
    json["method"] = method.toStdString();
    // The reference holds only until json gains its next member, so the headers are written first.
    // QMap iterates by key, so they come out sorted, not in file order.
    PluginJson& writtenHeaders = json["headers"] = PluginJson::object();
    for (auto header = headers.begin(); header != headers.end(); ++header) {
        writtenHeaders[header.key().toStdString()] = header.value().toStdString();
    }
    putWhenPresent(json, "body", body);
    putWhenPresent(json, "command", command);
    json["args"] = plugin_protocol::textArray(args);
    json["intervalSeconds"] = intervalSeconds;
    json["timeoutSeconds"] = timeoutSeconds;
    return json;
}

}  // namespace varnek
