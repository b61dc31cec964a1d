#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "plugins/runtime/plugin_payload.h"

namespace varnek::plugin_file_source {

// Reads a file transport's data file, on a worker. The file is read only when its real path
// (links resolved) lies in the plugin's real folder: a package cannot reach past its folder
// through a link. Fails with PluginTransportError: an unsafe path, a missing file, a file over
// 1 MiB or text that is no UTF-8.
QCoro::Task<PluginPayload> read(QString pluginFolder, QString relativePath);

// Whether a real path (links resolved) lies inside a real folder.
bool liesIn(const QString& realPath, const QString& realFolder);

}  // namespace varnek::plugin_file_source
