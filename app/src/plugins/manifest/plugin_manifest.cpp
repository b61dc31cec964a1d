/*
 * Converts plugin.json to a manifest and back. parse decodes the text, builds the manifest through
 * fromJson and then runs validate, whose messages travel beside the manifest instead of stopping
 * it, so a caller has to look at the validation before using the manifest. Reading is lenient and
 * leaves most faults to validate. toJson mirrors fromJson, so a new member has to be added to
 * both.
 */
#include "plugins/manifest/plugin_manifest.h"

#include <string_view>

#include "io/json/json_members.h"
#include "io/json/ordered_json_reader.h"
#include "plugins/protocol/plugin_item_fields.h"
#include "plugins/protocol/plugin_protocol.h"

namespace varnek {

namespace {

// Unknown ids are dropped without a message, and so are repeats: "cards", "foo", "cards" gives a
// single cards.
QList<PluginCapability> capabilitiesOf(const PluginJson& ids) {
    QList<PluginCapability> capabilities;
    for (const QString& named : plugin_protocol::textList(ids)) {
        const std::optional<PluginCapability> capability = enumFromName<PluginCapability>(named);
        if (capability && !capabilities.contains(*capability)) {
            capabilities.append(*capability);
        }
    }
    return capabilities;
}

// Anything but an array gives no settings. An element that is no object still adds a setting with
// an empty key, which validate then reports.
QList<PluginSettingDef> settingsOf(const PluginJson& entries) {
    QList<PluginSettingDef> settings;
    if (!entries.is_array()) {
        return settings;
    }
    for (const PluginJson& entry : entries) {
        settings.append(PluginSettingDef::fromJson(entry));
    }
    return settings;
}

}  // namespace

std::pair<PluginManifest, ManifestValidation> PluginManifest::parse(QByteArrayView text) {
    // The view is passed on with its length, so the text needs no terminating null.
    PluginManifest manifest = fromJson(
        ordered_json_reader::decode(std::string_view(text.data(), std::size_t(text.size()))));
    // Has to run before the manifest is moved into the returned pair.
    ManifestValidation validation = manifest.validate();
    return {std::move(manifest), std::move(validation)};
}

PluginManifest PluginManifest::fromJson(const nlohmann::ordered_json& json) {
    using plugin_item_fields::text;
    using plugin_protocol::member;
    PluginManifest manifest;
    if (!json.is_object()) {
        return manifest;
    }
    // A missing schema becomes 0, which validate rejects. A fraction is cut off, so 1.9 reads as 1
    // and passes.
    manifest.schema = plugin_protocol::truncatedInteger(member(json, "schema")).value_or(0);
    manifest.id = text(json, {"id"});
    manifest.name = text(json, {"name"});
    manifest.version = text(json, {"version"});
    manifest.author = text(json, {"author"});
    manifest.description = text(json, {"description"});
    manifest.homepage = text(json, {"homepage"});
    manifest.license = text(json, {"license"});
    manifest.minAppVersion = text(json, {"minAppVersion"});
    manifest.capabilities = capabilitiesOf(member(json, "capabilities"));
    manifest.permissions = PluginPermissions::fromJson(member(json, "permissions"));
    manifest.transport = PluginTransport::fromJson(member(json, "transport"));
    manifest.settings = settingsOf(member(json, "settings"));
    // Any other kind of value leaves the empty object the member starts with.
    if (const PluginJson& mapping = member(json, "mapping"); mapping.is_object()) {
        manifest.mapping = mapping;
    }
    manifest.icon = json_members::optionalText(json, "icon");
    return manifest;
}

nlohmann::ordered_json PluginManifest::toJson() const {
    PluginJson json = PluginJson::object();
    json["schema"] = schema;
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    json["version"] = version.toStdString();
    json["author"] = author.toStdString();
    json["description"] = description.toStdString();
    json["homepage"] = homepage.toStdString();
    json["license"] = license.toStdString();
    json["minAppVersion"] = minAppVersion.toStdString();
    // ordered_json keeps its members in a vector, so adding another member to json may move them
    // and leave this reference dangling. The array has to be filled before the next json[...] adds
    // one.
    PluginJson& capabilityIds = json["capabilities"] = PluginJson::array();
    for (const PluginCapability capability : capabilities) {
        capabilityIds.push_back(enumName(capability).toString().toStdString());
    }
    json["permissions"] = permissions.toJson();
    json["transport"] = transport.toJson();
    // Same rule as for capabilityIds: fill the array before "mapping" is added.
    PluginJson& settingObjects = json["settings"] = PluginJson::array();
    for (const PluginSettingDef& setting : settings) {
        settingObjects.push_back(setting.toJson());
    }
    json["mapping"] = mapping;
    if (icon) {
        json["icon"] = icon->toStdString();
    }
    return json;
}

nlohmann::ordered_json PluginManifest::defaultConfig() const {
    PluginJson config = PluginJson::object();
    for (const PluginSettingDef& setting : settings) {
        // validate reports an empty key but leaves the setting in the list, so it is skipped here.
        if (!setting.key.isEmpty()) {
            config[setting.key.toStdString()] = setting.defaultValue.value_or(nullptr);
        }
    }
    return config;
}

bool PluginManifest::isUnsafeRelativePath(const QString& path) {
    QString slashed = path;
    // Backslashes are converted first so that the checks below need to know one separator: "..\x"
    // splits into ".." and "x", and "\\server\share" becomes "//server/share", which starts with a
    // slash.
    slashed.replace(u'\\', u'/');
    if (slashed.startsWith(u'/')) {
        return true;
    }
    // No slash is needed after the colon, so the drive-relative "C:data.json" is caught as well as
    // "C:/data.json".
    if (slashed.size() >= 2 && slashed[1] == u':' &&
        ((slashed[0] >= u'A' && slashed[0] <= u'Z') ||
         (slashed[0] >= u'a' && slashed[0] <= u'z'))) {
        return true;
    }
    // Compares whole segments: "a/../b" matches, while "a..b/c" does not.
    return QStringView(slashed).split(u'/').contains(u"..");
}

}  // namespace varnek
