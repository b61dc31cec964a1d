#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include "plugins/package/plugin_package.h"

// The ZIP side of a plugin package, over libzip.
namespace varnek::package_archive {

// The file entries of a package archive, in archive order, with their bytes. Everything the
// archive declares is checked before anything is inflated: the entry count, each name (which
// must normalise, be UTF-8 and come once), each entry's type (regular files and folders only)
// and the declared sizes against the limits. Each entry is then inflated through a read that
// stops one byte past its declaration, so a size that lies is caught and memory never passes
// the limits. Folder entries are skipped. Fails with PluginPackageException.
QList<PluginPackageFile> readFiles(QByteArrayView archive);

// A deflated archive of the files in the order given, each with mode 0644 and the time given
// (epoch ms) as its modification time, names in UTF-8.
QByteArray write(const QList<PluginPackageFile>& files, qint64 modifiedAtMs);

}  // namespace varnek::package_archive
