/*
 * Creates owner-only folders, replaces files in one step and deletes old WAVs, using POSIX calls
 * where links and modes matter. ensureFolder and writeFile answer with an error text, so an empty
 * result means success. writeFile creates no folder, which is why ensureFolder has to run before
 * it.
 */
#include "services/sound/private_cache.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnek::private_cache {

namespace {

// Call it directly after the failed call, before another one can change errno.
QString errnoText(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

std::optional<QString> ensureFolder(const QString& path) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return QStringLiteral("cannot create %1").arg(info.absolutePath());
    }
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is accepted here and judged by the open and fstat below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return errnoText("mkdir");
    }
    // Opened without following a link, so the mode is set on what was checked.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return errnoText("open folder");
    }
    struct stat status {};
    std::optional<QString> error;
    if (::fstat(fd, &status) != 0) {
        error = errnoText("stat folder");
    } else if (status.st_uid != ::geteuid()) {
        // The mask leaves out the setuid, setgid and sticky bits. A folder with 0755 is narrowed
        // to 0700, and one that already fits is left alone.
        error = QStringLiteral("%1 belongs to another user").arg(path);
    } else if ((status.st_mode & 0777) != 0700 && ::fchmod(fd, 0700) != 0) {
        error = errnoText("chmod folder");
    }
    ::close(fd);
    return error;
}

// lstat describes a link itself and not its target, so a link fails the regular file test.
std::optional<qint64> regularFileSize(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<qint64>(status.st_size);
}

std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) {
    // The temporary file lies in the target's folder, so the rename stays on one file system.
    // mkostemp writes the real name over the X characters in this buffer, which rename and unlink
    // then use.
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    // mkstemp creates the file exclusively with mode 0600: it never opens a link.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return errnoText("create");
    }
    std::optional<QString> error;
    qsizetype written = 0;
    // write may take only part of the data, so the loop goes on from the count reached. An
    // interrupted call matches neither branch and is tried again.
    while (!error && written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.constData() + written,
                                     static_cast<std::size_t>(bytes.size() - written));
        if (step < 0 && errno != EINTR) {
            error = errnoText("write");
        } else if (step > 0) {
            written += step;
        }
    }
    // Flushed before the rename, so that a crash does not leave the final name on incomplete data.
    if (!error && ::fsync(fd) != 0) {
        error = errnoText("fsync");
    }
    // Closes even after an error, and keeps the first error text.
    if (::close(fd) != 0 && !error) {
        error = errnoText("close");
    }
    if (!error && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        error = errnoText("rename");
    }
    if (error) {
        ::unlink(temporary.constData());
    }
    return error;
}

void pruneWavs(const QString& folder, int keep) {
    QFileInfoList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().endsWith(QStringLiteral(".wav"), Qt::CaseSensitive)) {
            files.append(entry);
        }
    }
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    // The list runs from newest to oldest: with 11 files and keep at 8, indexes 8 to 10 are
    // deleted.
    for (qsizetype i = keep; i < files.size(); ++i) {
        QFile::remove(files[i].absoluteFilePath());
    }
}

}  // namespace varnek::private_cache
