#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "plugins/state/plugin_store_data.h"

// plugins_state.json in the plugin root: each plugin's switch, counters and settings. Settings
// can be API keys, so the file is the owner's alone.
namespace varnek::plugin_store_file {

inline constexpr const char* kFileName = "plugins_state.json";

// The store file of a plugin root.
QString pathIn(const QString& pluginRoot);

// The store in the file, on a worker; the empty store when the file is missing or unreadable.
QCoro::Task<PluginStoreData> read(QString path);

// Replaces the file with the store, on a worker, in one step (a crash leaves the old store or
// the new one), mode 0600, never through a link. Writes that overlap are coalesced: while one
// runs only the newest waiting store is kept. Answers why the write failed, none on success.
QCoro::Task<std::optional<QString>> write(QString path, PluginStoreData store);

}  // namespace varnek::plugin_store_file
