#include "io/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace varnek::atomic_file {

std::optional<QString> write(const QString& path, const QByteArray& content, Access access) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create folder %1").arg(folder);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // The new file takes the place of the old, so the mode is set on it before anything is in it.
    if (access == Access::ownerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    // The write is buffered: a full disk (or a file size limit) shows only once the buffer is
    // flushed, and commit would put the truncated file in the old one's place.
    if (file.write(content) != content.size() || !file.flush()) {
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
