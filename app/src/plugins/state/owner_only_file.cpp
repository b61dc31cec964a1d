/*
 * Reads and replaces small private files without blocking the calling thread. Both public
 * functions run the blocking work through worker::run and await its outcome; replace first passes
 * through the LatestValueWriter for its path, so that overlapping writes to one target are
 * coordinated.
 */
#include "plugins/state/owner_only_file.h"

#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorofuture.h>

#include "async/latest_value_writer.h"
#include "async/worker_outcome.h"
#include "io/atomic_file.h"

namespace varnek::owner_only_file {

namespace {

std::optional<QByteArray> readNow(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Asks for one byte more than allowed, which reveals an oversized file without loading all of
    // it: with a limit of 10, a longer file yields 11 bytes and is refused.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> replaceNow(const QString& path, const QByteArray& content) {
    // The atomic write would follow a link and replace what it points to.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        return QStringLiteral("cannot remove the link at %1").arg(path);
    }
    return atomic_file::write(path, content, atomic_file::Access::ownerOnly);
}

// Path and content are taken by value, so the coroutine owns them while it is suspended.
QCoro::Task<std::optional<QString>> replaceOffThread(QString path, QByteArray content) {
    const QFuture<worker::Outcome<std::optional<QString>>> writing =
        worker::run([path, content] { return replaceNow(path, content); });
    worker::Outcome<std::optional<QString>> outcome = co_await qCoro(writing).waitForFinished();
    co_return outcome.take();
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> read(QString path, qint64 maxBytes) {
    const QFuture<worker::Outcome<std::optional<QByteArray>>> reading =
        worker::run([path, maxBytes] { return readNow(path, maxBytes); });
    worker::Outcome<std::optional<QByteArray>> outcome = co_await qCoro(reading).waitForFinished();
    co_return outcome.take();
}

QCoro::Task<std::optional<QString>> replace(QString path, QByteArray content) {
    // Named before the co_await: GCC 12 destroys a lambda argument built inside a co_await
    // expression twice.
    LatestValueWriter::Write write = [path, content = std::move(content)] {
        // The writer may call this later, so the lambda owns its data. The path is copied, not
        // moved, because forTarget still needs it below.
        return replaceOffThread(path, content);
    };
    co_return co_await LatestValueWriter::forTarget(path).submit(std::move(write));
}

}  // namespace varnek::owner_only_file
