#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "plugins/manifest/plugin_capability.h"
#include "plugins/manifest/plugin_permissions.h"
#include "plugins/manifest/plugin_setting_def.h"
#include "plugins/manifest/plugin_transport.h"

namespace varnek {

// The outcome of checking a manifest: its error messages in the order found.
struct ManifestValidation {
    QStringList errors{};

    bool isValid() const { return errors.isEmpty(); }
};

// The descriptor of one plugin, read from the plugin.json at its folder's root. Author,
// homepage, licence, minimum program version, mapping and icon are carried and written back;
// nothing else reads them.
struct PluginManifest {
    qint64 schema = 0;  // must be 1
    QString id{};
    QString name{};
    QString version{};
    QString author{};
    QString description{};
    QString homepage{};
    QString license{};
    QString minAppVersion{};
    QList<PluginCapability> capabilities{};  // each once, in order of first mention
    PluginPermissions permissions{};
    PluginTransport transport{};
    QList<PluginSettingDef> settings{};  // in file order
    nlohmann::ordered_json mapping = nlohmann::ordered_json::object();
    std::optional<QString> icon{};

    // Decodes the file's UTF-8 text, reads it and checks it. Text that is no JSON (or no UTF-8)
    // fails with the JSON reader's FormatError, a non-text "icon", "file", "url", "body" or
    // "command" with TypeError; the callers word either.
    static std::pair<PluginManifest, ManifestValidation> parse(QByteArrayView text);
    // Reads a decoded plugin.json. A value that is no object, and members of the wrong type, read
    // as missing (so the check reports them), except the texts named at parse, which fail with
    // TypeError. "schema" and the transport's periods take the integer part of a number, held
    // within 64 bits.
    static PluginManifest fromJson(const nlohmann::ordered_json& json);
    // Checks schema, id, name, version, the transport and the setting keys; collects one message
    // for each fault, in that order, and never fails.
    ManifestValidation validate() const;
    // The members in plugin.json's order; reading it back gives an equal manifest.
    nlohmann::ordered_json toJson() const;

    bool has(PluginCapability capability) const { return capabilities.contains(capability); }
    // Each non-empty setting key with its default (null for none), in settings order; a repeated
    // key keeps its first place and takes the later default.
    nlohmann::ordered_json defaultConfig() const;

    // Whether a path, with backslashes taken as slashes, begins with "/" or a drive letter and a
    // colon, or has a ".." segment. Nothing else is unsafe: "." and empty segments and blanks
    // around the path pass.
    static bool isUnsafeRelativePath(const QString& path);

    bool operator==(const PluginManifest&) const = default;
};

}  // namespace varnek
