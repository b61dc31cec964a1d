#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include "plugins/manifest/plugin_transport.h"

namespace varnek::plugin_template {

// Fills "${name}" in a transport's url, header values, body, command and arguments (the name
// is trimmed): "config.<key>" the text form of the key's value in the resolved configuration,
// "env.<name>" the program's environment variable, "plugin.dir" the plugin folder, "now" the
// time in milliseconds since 1970 and "now.iso" in ISO-8601 UTC; anything else, and a missing
// value, is empty. A number's text form keeps ".0" when whole (5 gives "5.0").
QString expandTemplate(const QString& text, const nlohmann::ordered_json& config,
                       const QString& pluginDir, qint64 nowMs);

// The environment variables ("env.<name>") the transport's templates read, each once, in the
// order they are first met in url, header values, body, command and arguments.
QStringList environmentNames(const PluginTransport& transport);

}  // namespace varnek::plugin_template
