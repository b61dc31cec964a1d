/*
 * Turns a file inside a plugin's folder into a text payload. The path is judged twice, first as
 * written and then with links resolved, and so is the size, before and after the read. All of this
 * runs in one blocking function handed to a worker, and the coroutine awaits its outcome.
 */
#include "plugins/runtime/plugin_file_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <qcoro/qcorofuture.h>

#include "async/worker_outcome.h"
#include "plugins/manifest/plugin_manifest.h"

namespace varnek::plugin_file_source {

namespace {

const QString kUnsafePath = QStringLiteral("transport.file 路径不安全");
const QString kTooLarge = QStringLiteral("数据文件超过 1 MB 上限");

PluginPayload readNow(const QString& pluginFolder, const QString& relativePath) {
    if (PluginManifest::isUnsafeRelativePath(relativePath)) {
        throw PluginTransportError(kUnsafePath);
    }
    const QString path = QDir(pluginFolder).filePath(relativePath);
    const QFileInfo info(path);
    if (!info.exists()) {
        throw PluginTransportError(QStringLiteral("找不到数据文件：%1").arg(path));
    }
    // canonicalFilePath() is empty for a file that does not exist, so one that vanishes after the
    // look above fails the folder test.
    const QString realPath = info.canonicalFilePath();
    if (!liesIn(realPath, QFileInfo(pluginFolder).canonicalFilePath())) {
        throw PluginTransportError(kUnsafePath);
    }
    if (info.size() > kMaxPluginPayloadBytes) {
        throw PluginTransportError(kTooLarge);
    }
    QFile file(realPath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PluginTransportError(
            QStringLiteral("无法读取数据文件：%1（%2）").arg(path, file.errorString()));
    }
    // The file may grow between the look and the read.
    const QByteArray bytes = file.read(kMaxPluginPayloadBytes + 1);
    // The read asked for one byte more than the limit: exactly 1 MiB passes, and a longer file
    // shows itself without being loaded whole.
    if (bytes.size() > kMaxPluginPayloadBytes) {
        throw PluginTransportError(kTooLarge);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw PluginTransportError(QStringLiteral("数据文件不是有效的 UTF-8：%1").arg(path));
    }
    return {std::move(text), bytes.size()};
}

}  // namespace

// The slash keeps siblings out: for the folder /p/a, /p/a/x matches and /p/ab/x does not. An empty
// folder would leave "/" as the prefix, which matches every absolute Unix path.
bool liesIn(const QString& realPath, const QString& realFolder) {
    return !realFolder.isEmpty() && realPath.startsWith(realFolder + u'/');
}

QCoro::Task<PluginPayload> read(QString pluginFolder, QString relativePath) {
    const QFuture<worker::Outcome<PluginPayload>> reading =
        worker::run([pluginFolder, relativePath] { return readNow(pluginFolder, relativePath); });
    worker::Outcome<PluginPayload> outcome = co_await qCoro(reading).waitForFinished();
    co_return outcome.take();
}

}  // namespace varnek::plugin_file_source
