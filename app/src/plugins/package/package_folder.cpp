#include "plugins/package/package_folder.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "plugins/package/package_file_error.h"

namespace varnek::package_folder {

namespace {

namespace fs = std::filesystem;
using package_file_error::pathOf;

Q_LOGGING_CATEGORY(lcPluginPackage, "varnek.plugins.package")

QString textOf(const fs::path& path) {
    return QFile::decodeName(path.c_str());
}

// Removes whatever is at the path: a link or a file as itself (never what a link points to), a
// folder with everything in it.
void removeEntry(const fs::path& path) {
    const fs::file_status status = fs::symlink_status(path);
    if (!fs::exists(status)) {
        return;
    }
    if (fs::is_directory(status)) {
        fs::remove_all(path);
    } else {
        fs::remove(path);
    }
}

// Creates a new file (never opening one that is there, nor a link) with mode 0644.
void writeNewFile(const fs::path& path, const QByteArray& bytes) {
    const QString name = textOf(path);
    QFile file(name);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw package_file_error::fromErrno("cannot create the file", name);
    }
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        throw package_file_error::fromErrno("cannot write the file", name);
    }
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                             QFile::ReadOther)) {
        throw package_file_error::fromErrno("cannot set the mode of the file", name);
    }
}

void writeFiles(const PluginPackage& package, const fs::path& staging) {
    for (const PluginPackageFile& file : package.files) {
        // The path is normalised: relative, no "." or ".." segment, so it stays in staging.
        const fs::path destination = staging / pathOf(file.path);
        fs::create_directories(destination.parent_path());
        writeNewFile(destination, file.bytes);
    }
    // Written last, over any file of that name the package brought: the hash is ours to tell.
    const fs::path marker = staging / PluginPackage::kMarkerFileName;
    removeEntry(marker);
    writeNewFile(marker, package.sha256.toLatin1());
}

// Whether the packing name has a segment that packing leaves out.
bool isLeftOut(const QString& name) {
    for (const QStringView segment : QStringView(name).split(u'/')) {
        if (segment.startsWith(u'.') || segment == u"__pycache__" || segment == u"node_modules") {
            return true;
        }
    }
    return false;
}

QByteArray readFile(const fs::path& path) {
    const QString name = textOf(path);
    QFile file(name);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        throw package_file_error::fromErrno("cannot open the file", name);
    }
    errno = 0;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw package_file_error::fromErrno("cannot read the file", name);
    }
    return bytes;
}

}  // namespace

void renameFolder(const fs::path& from, const fs::path& to) {
    fs::rename(from, to);
}

void replaceFolder(const fs::path& staging, const fs::path& target, const fs::path& aside,
                   MoveFolder moveIntoPlace) {
    const fs::file_status existing = fs::symlink_status(target);
    const bool setAside = fs::is_directory(existing);
    if (setAside) {
        removeEntry(aside);
        fs::rename(target, aside);
    } else if (fs::exists(existing)) {
        fs::remove(target);  // a link or a file: only the entry itself goes
    }
    try {
        moveIntoPlace(staging, target);
    } catch (const fs::filesystem_error&) {
        if (setAside) {
            std::error_code ignored;
            fs::rename(aside, target, ignored);
        }
        throw;
    }
    if (setAside) {
        std::error_code failed;
        fs::remove_all(aside, failed);
        if (failed) {
            // The new plugin is in place; the next installation removes what is left.
            qCWarning(lcPluginPackage).noquote()
                << QStringLiteral("Removing the replaced plugin folder failed: %1: %2")
                       .arg(textOf(aside), QString::fromStdString(failed.message()));
        }
    }
}

QString extract(const PluginPackage& package, const QString& root) {
    const fs::path rootPath = pathOf(root);
    const QString id = package.manifest.id;  // the id pattern admits no separator
    const fs::path target = rootPath / pathOf(id);
    const fs::path staging = rootPath / pathOf(QStringLiteral(".%1.staging").arg(id));
    const fs::path aside = rootPath / pathOf(QStringLiteral(".%1.replaced").arg(id));
    removeEntry(staging);
    fs::create_directories(rootPath);
    if (!fs::create_directory(staging)) {
        throw fs::filesystem_error("the staging folder appeared while it was made", staging,
                                   std::make_error_code(std::errc::file_exists));
    }
    try {
        writeFiles(package, staging);
        replaceFolder(staging, target, aside);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
    return textOf(target);
}

QList<PluginPackageFile> collect(const QString& folder) {
    const fs::path base = pathOf(folder);
    if (!fs::is_directory(base)) {
        throw PluginPackageException(QStringLiteral("目录不存在"));
    }
    struct Found {
        QString fullPath;
        QString name;
        fs::path path;
    };
    QList<Found> found;
    // Links are neither followed nor taken, and a left-out folder is not even entered.
    for (auto entry = fs::recursive_directory_iterator(base); entry != fs::end(entry); ++entry) {
        const fs::file_status status = entry->symlink_status();
        QString name =
            QFile::decodeName(entry->path().lexically_relative(base).generic_string().c_str());
        if (isLeftOut(name)) {
            if (fs::is_directory(status)) {
                entry.disable_recursion_pending();
            }
            continue;
        }
        if (fs::is_regular_file(status)) {
            found.append({textOf(entry->path()), std::move(name), entry->path()});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.fullPath < b.fullPath; });
    QList<PluginPackageFile> files;
    for (const Found& file : found) {
        files.append({file.name, readFile(file.path)});
    }
    const bool hasManifest = std::any_of(files.cbegin(), files.cend(), [](const auto& file) {
        return file.path == QStringLiteral("plugin.json");
    });
    if (!hasManifest) {
        throw PluginPackageException(QStringLiteral("目录里没有 plugin.json，不能打包"));
    }
    return files;
}

}  // namespace varnek::package_folder
