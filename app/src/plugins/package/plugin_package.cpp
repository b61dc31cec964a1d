/*
 * Turns package bytes or a package file into a checked PluginPackage, and a plugin folder back
 * into package bytes, leaving the ZIP work to package_archive and the folder work to
 * package_folder. Bytes pass the size limit, the archive reader and the manifest parser in turn,
 * and a package comes back only when all three accept them. The coroutines run the blocking work
 * through worker::run and take its outcome after the wait, while packDirectory works in the
 * calling thread.
 */
#include "plugins/package/plugin_package.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUtf8StringView>

#include <cerrno>

#include <qcoro/qcorofuture.h>

#include "async/worker_outcome.h"
#include "clock/clock.h"
#include "io/format_error.h"
#include "plugins/package/package_archive.h"
#include "plugins/package/package_file_error.h"
#include "plugins/package/package_folder.h"

namespace varnek {

namespace {

constexpr auto kManifestPath = "plugin.json";

PluginManifest manifestOf(const QByteArray& text) {
    const auto notJson = [](const QString& fault) {
        return PluginPackageException(QStringLiteral("plugin.json 不是合法 JSON：") + fault);
    };
    // Checked before parsing, so badly encoded text gets the same refusal as malformed JSON.
    if (!QUtf8StringView(text).isValidUtf8()) {
        throw notJson(QStringLiteral("plugin.json is not UTF-8"));
    }
    try {
        auto [manifest, validation] = PluginManifest::parse(text);
        if (!validation.isValid()) {
            throw PluginPackageException(QStringLiteral("清单校验失败：") +
                                         validation.errors.join(u'；'));
        }
        // A structured binding is not moved implicitly on return; without std::move the manifest
        // would be copied.
        return std::move(manifest);
    } catch (const TypeError&) {
        // A member of the wrong type: the manifest reader's own refusal.
        throw;
    } catch (const FormatError& error) {
        throw notJson(error.message());
    }
}

}  // namespace

PluginPackage PluginPackage::fromBytes(QByteArrayView bytes) {
    if (bytes.size() > kMaxPackageBytes) {
        throw PluginPackageException(QStringLiteral("包体积超过上限"));
    }
    PluginPackage package;
    package.files = package_archive::readFiles(bytes);
    // The lookup is exact, so "sub/plugin.json" or "Plugin.json" does not count. The pointer leads
    // into package.files, which must stay unchanged until the manifest is parsed.
    const QByteArray* manifestText = package.file(QString::fromLatin1(kManifestPath));
    if (manifestText == nullptr) {
        throw PluginPackageException(QStringLiteral("包根目录缺少 plugin.json"));
    }
    package.manifest = manifestOf(*manifestText);
    package.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return package;
}

QCoro::Task<PluginPackage> PluginPackage::fromFile(QString path) {
    const QFuture<worker::Outcome<PluginPackage>> opening = worker::run([path] {
        QFile file(path);
        // fromErrno reads errno, so an older failure's code must not linger; if it stays 0, EIO is
        // reported.
        errno = 0;
        if (!file.open(QIODevice::ReadOnly)) {
            throw package_file_error::fromErrno("cannot open the package", path);
        }
        // One byte past the limit tells an oversized package without holding all of it.
        errno = 0;
        const QByteArray bytes = file.read(kMaxPackageBytes + 1);
        // A failed read may just look like a short or empty file, so only error() tells them
        // apart.
        if (file.error() != QFileDevice::NoError) {
            throw package_file_error::fromErrno("cannot read the package", path);
        }
        return fromBytes(bytes);
    });
    worker::Outcome<PluginPackage> opened = co_await qCoro(opening).waitForFinished();
    co_return opened.take();
}

QCoro::Task<QString> PluginPackage::extractTo(QString root) const {
    // The worker gets its own copy of the package, and nothing after the wait touches this object.
    const QFuture<worker::Outcome<QString>> extracting =
        worker::run([package = *this, root] { return package_folder::extract(package, root); });
    worker::Outcome<QString> extracted = co_await qCoro(extracting).waitForFinished();
    co_return extracted.take();
}

QByteArray PluginPackage::packDirectory(const QString& folder, const Clock& clock) {
    // The collected list lives until write returns, which it must, because libzip reads the file
    // bytes only when the archive is closed.
    return package_archive::write(package_folder::collect(folder), clock.nowMs());
}

std::optional<QString> PluginPackage::installedHash(const QString& folder) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(kMarkerFileName));
    const QFileInfo info(path);
    // isFile follows links, so a link to a regular file would pass without the first test.
    if (info.isSymLink() || !info.isFile()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    static const QRegularExpression kHash(QStringLiteral("^[0-9a-f]{64}$"));
    const QString hash = QString::fromLatin1(file.read(65));
    return kHash.match(hash).hasMatch() ? std::optional(hash) : std::nullopt;
}

// Backslashes are turned before the split, so "a\..\b" is seen as "a/../b" and refused, while
// "lib\main.py" gives "lib/main.py". A trailing slash leaves an empty last segment and is refused
// too.
std::optional<QString> PluginPackage::normalizeEntryName(const QString& name) {
    if (name.startsWith(u'/') || name.startsWith(u'\\')) {
        return std::nullopt;
    }
    QString path = name;
    path.replace(u'\\', u'/');
    static const QRegularExpression kDriveLetter(QStringLiteral("^[A-Za-z]:"));
    if (path.isEmpty() || kDriveLetter.match(path).hasMatch()) {
        return std::nullopt;
    }
    for (const QStringView segment : QStringView(path).split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..") {
            return std::nullopt;
        }
    }
    return path;
}

// An empty file gives a pointer to an empty array, not null. The pointer holds only while files is
// unchanged.
const QByteArray* PluginPackage::file(const QString& path) const {
    for (const PluginPackageFile& entry : files) {
        if (entry.path == path) {
            return &entry.bytes;
        }
    }
    return nullptr;
}

}  // namespace varnek
