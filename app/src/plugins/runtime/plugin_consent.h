#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include "io/insertion_ordered_map.h"
#include "plugins/manifest/plugin_manifest.h"

namespace varnek {

// What the user agreed to before a downloaded plugin may run a program or raise alerts, kept
// in plugins_consent.json beside the plugin store. A package grants itself these permissions,
// so they act only once the user has seen them; a package that changes the command, its
// arguments or the permissions needs the user's agreement again.
struct PluginConsentData {
    static constexpr const char* kFileName = "plugins_consent.json";

    // Plugin id -> fingerprint of what the user agreed to, in insertion order.
    InsertionOrderedMap<QString> fingerprints{};

    // Whether the manifest asks for anything that needs the user's agreement: running a child
    // process, or publishing alerting items.
    static bool isNeeded(const PluginManifest& manifest);
    // SHA-256 (lower-case hexadecimal) of the plugin's id, transport type, command, arguments
    // and permissions, as written before any template is expanded.
    static QString fingerprintOf(const PluginManifest& manifest);

    // True when nothing needs consent, or the user agreed to exactly this manifest's ask.
    bool allows(const PluginManifest& manifest) const;
    PluginConsentData granting(const PluginManifest& manifest) const;
    PluginConsentData revoking(const QString& id) const;
    // Keeps only the consents of the given ids.
    PluginConsentData keepingOnly(const QStringList& ids) const;

    // Blank, malformed or foreign text is no consent at all. Never fails.
    static PluginConsentData decode(QByteArrayView text);
    // {"version": 1, "consents": {id: fingerprint}}, two spaces per level.
    QByteArray encode() const;

    bool operator==(const PluginConsentData&) const = default;
};

}  // namespace varnek
