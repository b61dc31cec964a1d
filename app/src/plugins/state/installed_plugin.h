#pragma once

#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

#include "plugins/manifest/plugin_manifest.h"

namespace varnek {

// One plugin found by discovery.
struct InstalledPlugin {
    PluginManifest manifest{};  // valid
    QString directory{};        // the folder it runs from: its own, or where its package went
    bool fromPackage = false;   // discovery met it first as a .vke file
    // The package's own path for a package plugin; <plugin root>/<id>.vke for a folder plugin
    // (that file need not exist).
    std::optional<QString> packagePath{};
    // The stored configuration: setting key -> value, as last set; an empty object for none.
    nlohmann::ordered_json config = nlohmann::ordered_json::object();

    InstalledPlugin copyWith(nlohmann::ordered_json newConfig) const;

    // What templates, request headers and the configuration form use: the manifest's defaults
    // with the stored values over them (undeclared keys too), each declared setting's non-null
    // value coerced by its type. A number setting takes a number or a numeric text as a real
    // number; a toggle is true only for true, "true" or 1; text and select take the text form.
    nlohmann::ordered_json resolvedConfig() const;

    bool operator==(const InstalledPlugin&) const = default;
};

}  // namespace varnek
