#include "plugins/state/plugin_store_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorofuture.h>

#include "async/latest_value_writer.h"
#include "async/worker_outcome.h"
#include "io/atomic_file.h"

namespace varnek::plugin_store_file {

namespace {

// Far above any real store; a larger file is not held.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

PluginStoreData readNow(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    return bytes.size() > kMaxFileBytes ? PluginStoreData{} : PluginStoreData::decode(bytes);
}

std::optional<QString> replaceNow(const QString& path, const QByteArray& content) {
    // The atomic write would follow a link and replace what it points to.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        return QStringLiteral("cannot remove the link at %1").arg(path);
    }
    return atomic_file::write(path, content, atomic_file::Access::ownerOnly);
}

QCoro::Task<std::optional<QString>> replaceOffThread(QString path, QByteArray content) {
    const QFuture<worker::Outcome<std::optional<QString>>> writing =
        worker::run([path, content] { return replaceNow(path, content); });
    worker::Outcome<std::optional<QString>> outcome = co_await qCoro(writing).waitForFinished();
    co_return outcome.take();
}

}  // namespace

QString pathIn(const QString& pluginRoot) {
    return QDir(pluginRoot).filePath(QString::fromLatin1(kFileName));
}

QCoro::Task<PluginStoreData> read(QString path) {
    const QFuture<worker::Outcome<PluginStoreData>> reading =
        worker::run([path] { return readNow(path); });
    worker::Outcome<PluginStoreData> outcome = co_await qCoro(reading).waitForFinished();
    co_return outcome.take();
}

QCoro::Task<std::optional<QString>> write(QString path, PluginStoreData store) {
    // Named before the co_await: GCC 12 destroys a lambda argument built inside a co_await
    // expression twice.
    LatestValueWriter::Write replace = [path, content = store.encode()] {
        return replaceOffThread(path, content);
    };
    co_return co_await LatestValueWriter::forTarget(path).submit(std::move(replace));
}

}  // namespace varnek::plugin_store_file
