#include "io/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace varnek::atomic_file {

std::optional<QString> write(const QString& path, const QByteArray& content,
                             std::optional<QFileDevice::Permissions> permissions) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create folder %1").arg(folder);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (permissions && !file.setPermissions(*permissions)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (file.write(content) != content.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

}  // namespace varnek::atomic_file
