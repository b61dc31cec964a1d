#pragma once

#include <QByteArray>

#include "config/settings.h"

namespace varnek::settings_json {

// Reads the content of settings.json. Absent keys and nulls give the defaults;
// a value that breaks its key's rule, text that is not JSON or nests deeper than
// json_depth allows, or a top level that is not an object throw FormatError: one wrong value discards the whole file.
Settings parse(const QByteArray& content);

// The compact file content, keys in file order; the OBS password is left out.
QByteArray serialize(const Settings& settings);

}  // namespace varnek::settings_json
