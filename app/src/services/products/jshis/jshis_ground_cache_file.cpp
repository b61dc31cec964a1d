#include "services/products/jshis/jshis_ground_cache_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

#include <qcoro/qcorofuture.h>
#include <nlohmann/json.hpp>

#include "async/latest_value_writer.h"
#include "async/worker_pool.h"
#include "io/atomic_file.h"
#include "io/json/json_depth.h"

namespace varnek::jshis_ground_cache_file {

namespace {

Q_LOGGING_CATEGORY(lcJshisCache, "varnek.products.jshis")

// Runs on a worker thread.
std::optional<QString> replaceCacheFile(const QString& path, const QByteArray& content) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create folder %1").arg(folder);
    }
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return QStringLiteral("cannot make folder %1 private").arg(folder);
    }
    // The atomic write would follow a link and write its target.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        return QStringLiteral("cannot remove the link at %1").arg(path);
    }
    return atomic_file::write(path, content);
}

QCoro::Task<std::optional<QString>> replaceCacheFileOffThread(QString path, QByteArray content) {
    co_return co_await QtConcurrent::run(&worker::pool(), &replaceCacheFile, path, content);
}

}  // namespace

QString defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("varnek_jshis_ground.json"));
}

QList<std::pair<QString, GroundInfo>> read(const QString& path) {
    QList<std::pair<QString, GroundInfo>> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return entries;
    }
    // Sized by the file, and one byte past the cap at most: a larger file (or one that grows
    // while read) is told apart without holding it, and a small one costs no large buffer.
    const QByteArray bytes = file.read(std::min(file.size(), kMaxFileBytes) + 1);
    if (bytes.size() > kMaxFileBytes) {
        qCWarning(lcJshisCache).noquote()
            << QStringLiteral("J-SHIS cache read failed: %1 is larger than %2 bytes")
                   .arg(path)
                   .arg(kMaxFileBytes);
        return entries;
    }
    try {
        // Ordered, so that entries keep the order in which they were first looked up.
        const std::string content = bytes.toStdString();
        if (!json_depth::within(content)) {
            return entries;
        }
        const nlohmann::ordered_json decoded = nlohmann::ordered_json::parse(content);
        if (!decoded.is_object()) {
            return entries;
        }
        for (const auto& [key, value] : decoded.items()) {
            if (!value.is_object()) {
                continue;
            }
            entries.append(
                {QString::fromStdString(key), GroundInfo::fromJson(nlohmann::json(value))});
        }
    } catch (const std::exception&) {
        // A damaged cache only costs lookups again.
    }
    return entries;
}

QCoro::Task<std::optional<QString>> write(QString path, QByteArray content) {
    // Named before the co_await: GCC 12 destroys a lambda argument built inside a co_await
    // expression twice.
    LatestValueWriter::Write replace = [path, content] {
        return replaceCacheFileOffThread(path, content);
    };
    co_return co_await LatestValueWriter::forTarget(path).submit(std::move(replace));
}

}  // namespace varnek::jshis_ground_cache_file
