#pragma once

#include <QList>
#include <QString>

#include <filesystem>

#include "plugins/package/plugin_package.h"

// The file system side of a plugin package: writing one out into the plugin root, and
// collecting a plugin folder's files for packing. Both run on a worker or in a synchronous call;
// failures of the file system pass on as std::filesystem::filesystem_error.
namespace varnek::package_folder {

// Writes the package into <root>/<id> (see PluginPackage::extractTo) and answers that folder.
QString extract(const PluginPackage& package, const QString& root);

// Moves a folder to a free path beside it: std::filesystem::rename as one function to point at.
void renameFolder(const std::filesystem::path& from, const std::filesystem::path& to);
using MoveFolder = void (*)(const std::filesystem::path& from, const std::filesystem::path& to);

// Puts the complete staging folder in the target's place with moveIntoPlace. An old plugin
// folder is first renamed to aside and deleted only once the new one is in place; when the move
// fails, it goes back and the failure passes on.
void replaceFolder(const std::filesystem::path& staging, const std::filesystem::path& target,
                   const std::filesystem::path& aside, MoveFolder moveIntoPlace = &renameFolder);

// The files packing takes from the folder, in packing order, with their bytes.
QList<PluginPackageFile> collect(const QString& folder);

}  // namespace varnek::package_folder
