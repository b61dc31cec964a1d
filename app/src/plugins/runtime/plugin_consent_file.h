#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "plugins/runtime/plugin_consent.h"

// plugins_consent.json in the plugin root, beside the store: what the user agreed to. A package
// extracted into the root cannot reach it (it lies outside every plugin folder), and it is the
// owner's alone, like the store.
namespace varnek::plugin_consent_file {

// The consent file of a plugin root.
QString pathIn(const QString& pluginRoot);

// The consents in the file, on a worker; none at all when the file is missing or unreadable.
QCoro::Task<PluginConsentData> read(QString path);

// Replaces the file in one step, mode 0600, never through a link; overlapping writes are
// coalesced. Answers why the write failed, none on success.
QCoro::Task<std::optional<QString>> write(QString path, PluginConsentData consent);

}  // namespace varnek::plugin_consent_file
