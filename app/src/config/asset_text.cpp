/*
 * Loads a whole asset without awaiting anything, so the calling thread does the reading, and a
 * failed open reaches the caller as an exception when the task is awaited.
 */
#include "config/asset_text.h"

#include <QFile>

#include <stdexcept>

#include "config/asset_paths.h"

namespace varnek::asset_text {

QCoro::Task<QString> read(QString relativePath) {
    QFile file(asset_paths::assetPath(relativePath));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("cannot read asset %1: %2")
                                     .arg(relativePath, file.errorString())
                                     .toStdString());
    }
    co_return QString::fromUtf8(file.readAll());
}

}  // namespace varnek::asset_text
