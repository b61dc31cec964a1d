#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <qcoro/qcorotask.h>

#include "plugins/manifest/plugin_manifest.h"
#include "plugins/package/plugin_package_exception.h"

namespace varnek {

class Clock;

// One file of a package: its normalised path ("/"-separated, relative to the package root) and
// its bytes.
struct PluginPackageFile {
    QString path{};
    QByteArray bytes{};

    bool operator==(const PluginPackageFile&) const = default;
};

// An opened and checked .vke package: a ZIP archive with plugin.json at its root. A package can
// come from anyone, so reading it trusts nothing the archive says: every limit holds before and
// while anything is inflated, and every path stays inside the plugin's folder.
struct PluginPackage {
    static constexpr qint64 kMaxPackageBytes = 32 * 1024 * 1024;
    static constexpr qint64 kMaxEntries = 512;  // files and folders together
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxTotalBytes = 32 * 1024 * 1024;
    // Written into an extracted plugin's folder; holds the package's SHA-256, so that discovery
    // can tell a folder a package made (and which package) from one the user made.
    static constexpr const char* kMarkerFileName = ".vke-package";

    PluginManifest manifest{};         // valid
    QList<PluginPackageFile> files{};  // in archive order, each path once
    QString sha256{};                  // of the package bytes: 64 lower-case hexadecimal digits

    // Reads and checks package bytes; fails with PluginPackageException, or with the manifest
    // reader's TypeError for a member of the wrong type. Synchronous: callers on the UI loop use
    // fromFile.
    static PluginPackage fromBytes(QByteArrayView bytes);
    // Reads the file and opens it on a worker; a file that cannot be read fails with
    // std::filesystem::filesystem_error. No more than one byte past the size limit is read.
    static QCoro::Task<PluginPackage> fromFile(QString path);
    // Writes the files into <root>/<id> through a staging folder, on a worker, and answers that
    // folder. A folder already there is replaced only once the new one is complete, and is back
    // in place when the replacement fails. Files get mode 0644; no link is followed.
    QCoro::Task<QString> extractTo(QString root) const;
    // The bytes of a package of the folder's regular files, sorted by path, without links and
    // without names that have a segment starting with ".", "__pycache__" or "node_modules".
    // Checks neither the manifest nor the limits.
    static QByteArray packDirectory(const QString& folder, const Clock& clock);
    // The safe relative path of an entry name, with "/" for "\"; none for a name that is empty,
    // absolute, begins with a drive letter and a colon, or has a "..", "." or empty segment.
    static std::optional<QString> normalizeEntryName(const QString& name);

    // The file at the path, or null.
    const QByteArray* file(const QString& path) const;
    // The hash a package's extraction wrote into the folder, or none when the folder holds no
    // marker (the user made it) or an unreadable one.
    static std::optional<QString> installedHash(const QString& folder);
};

}  // namespace varnek
