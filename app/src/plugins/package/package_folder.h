#pragma once

#include <QList>
#include <QString>

#include "plugins/package/plugin_package.h"

// The file system side of a plugin package: writing one out into the plugin root, and
// collecting a plugin folder's files for packing. Both run on a worker or in a synchronous call;
// failures of the file system pass on as std::filesystem::filesystem_error.
namespace varnek::package_folder {

// Writes the package into <root>/<id> (see PluginPackage::extractTo) and answers that folder.
QString extract(const PluginPackage& package, const QString& root);

// The files packing takes from the folder, in packing order, with their bytes.
QList<PluginPackageFile> collect(const QString& folder);

}  // namespace varnek::package_folder
