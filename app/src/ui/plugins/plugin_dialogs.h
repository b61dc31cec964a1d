#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

#include "plugins/manifest/plugin_manifest.h"
#include "texts/localized_text.h"

class QWidget;

// The plugin page's dialogs. Each is a child of its owner and answers as cancelled when the
// owner goes while it is open. Whatever a plugin wrote is shown as plain text.
namespace varnek::plugin_dialogs {

// Asks for the path of a .vke file: the text typed, trimmed; none when cancelled.
QCoro::Task<std::optional<QString>> askPackagePath(QWidget& owner);

// Whether the user confirmed removing the plugin of that name.
QCoro::Task<bool> confirmUninstall(QWidget& owner, QString name);

// What the consent dialog lists for the manifest: what the user grants (the program with its
// arguments as written, raising alerts), then for information the hosts it may reach and the
// environment variables its templates read.
QStringList consentLines(const PluginManifest& manifest, TextLanguage language);

// Whether the user allows what the manifest asks beyond a plain plugin.
QCoro::Task<bool> askConsent(QWidget& owner, PluginManifest manifest);

}  // namespace varnek::plugin_dialogs
