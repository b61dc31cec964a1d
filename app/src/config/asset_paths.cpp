/*
 * Resolves asset names against the executable's own folder, so the result does not depend on the
 * working directory.
 */
#include "config/asset_paths.h"

#include <QCoreApplication>
#include <QDir>

namespace varnek::asset_paths {

QString assetsDir() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
}

QString assetPath(const QString& relative) {
    return QDir::cleanPath(QDir(assetsDir()).filePath(relative));
}

}  // namespace varnek::asset_paths
