/*
 * Turns the contents of the plugin root into a list of installed plugins plus the manifests that
 * failed validation. The root is listed and folder manifests are read on a worker; the entries are
 * then handled one after another in path order, and a package is first extracted into the folder
 * named by its id. The first entry to claim an id wins, whether it is a folder or a package.
 * Stored configuration is attached to each plugin as it is recorded.
 */
#include "plugins/runtime/plugin_discovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>

#include <qcoro/qcorofuture.h>

#include "async/worker_outcome.h"
#include "plugins/package/package_folder.h"
#include "plugins/package/plugin_package.h"

namespace varnek::plugin_discovery {

namespace {

namespace fs = std::filesystem;

// Far above any real manifest; a larger plugin.json is not read.
constexpr qint64 kMaxManifestBytes = 1024 * 1024;
const QString kManifestName = QStringLiteral("plugin.json");
const QString kPackageSuffix = QStringLiteral(".vke");

struct RootEntry {
    QString path{};
    bool isFolder = false;
    std::optional<QByteArray> manifestText{};  // a folder's readable plugin.json
};

std::optional<QByteArray> readManifestText(const QString& folder) {
    QFile file(QDir(folder).filePath(kManifestName));
    // A linked plugin.json counts as unreadable, so a folder cannot present a manifest that lies
    // elsewhere.
    if (QFileInfo(file.fileName()).isSymLink() || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Reading one byte past the limit tells a full-size file from a larger one: 1048576 bytes are
    // accepted, 1048577 are not.
    QByteArray text = file.read(kMaxManifestBytes + 1);
    if (file.error() != QFileDevice::NoError || text.size() > kMaxManifestBytes) {
        return std::nullopt;
    }
    return text;
}

QList<RootEntry> listRoot(const QString& root) {
    const fs::path rootPath = root.toStdString();
    // Creates a missing root, so a first run lists nothing instead of failing in the iterator
    // below.
    fs::create_directories(rootPath);
    QList<RootEntry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(rootPath)) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (name.startsWith(u'.')) {
            continue;
        }
        // The status of the entry itself, without following links: a link to a folder or to a
        // package is neither a directory nor a regular file here and is left out.
        const fs::file_status status = entry.symlink_status();
        const QString path = QDir(root).filePath(name);
        if (fs::is_directory(status)) {
            entries.append({path, true, readManifestText(path)});
        } else if (fs::is_regular_file(status) && name.endsWith(kPackageSuffix)) {
            entries.append({path, false, std::nullopt});
        }
    }
    // The directory iterator gives no fixed order. Since the first entry with an id wins, sorting
    // makes the winner the same on each scan; for example "demo" comes before "demo.vke".
    std::sort(entries.begin(), entries.end(),
              [](const RootEntry& a, const RootEntry& b) { return a.path < b.path; });
    return entries;
}

// The folder the package now lives in, or none when a folder the user made holds its place.
std::optional<QString> placeNow(const PluginPackage& package, const QString& root) {
    const QString folder = QDir(root).filePath(package.manifest.id);
    const QFileInfo existing(folder);
    // A link whose target is gone does not count as existing, so links are tested separately;
    // otherwise extraction would go ahead over it.
    if (existing.exists() || existing.isSymLink()) {
        const std::optional<QString> hash = PluginPackage::installedHash(folder);
        if (!hash || existing.isSymLink()) {
            return std::nullopt;
        }
        // The same package is already unpacked, so its folder is reused. A different hash falls
        // through to extraction, as does an empty place.
        if (*hash == package.sha256) {
            return folder;
        }
    }
    return package_folder::extract(package, root);
}

QCoro::Task<std::optional<QString>> place(PluginPackage package, QString root) {
    const QFuture<worker::Outcome<std::optional<QString>>> placing =
        worker::run([package = std::move(package), root] { return placeNow(package, root); });
    worker::Outcome<std::optional<QString>> placed = co_await qCoro(placing).waitForFinished();
    co_return placed.take();
}

InstalledPlugin installed(PluginManifest manifest, QString directory, bool fromPackage,
                          QString packagePath, const PluginStoreData& store) {
    InstalledPlugin plugin;
    // Copied before the manifest is moved away, because the configuration lookup below still needs
    // it.
    const QString id = manifest.id;
    plugin.manifest = std::move(manifest);
    plugin.directory = std::move(directory);
    plugin.fromPackage = fromPackage;
    plugin.packagePath = std::move(packagePath);
    // A plugin without stored values gets an empty object rather than null.
    plugin.config = store.configs.valueAt(id).value_or(nlohmann::ordered_json::object());
    return plugin;
}

}  // namespace

QCoro::Task<Discovery> discover(QString root, PluginStoreData store) {
    const QFuture<worker::Outcome<QList<RootEntry>>> listing =
        worker::run([root] { return listRoot(root); });
    worker::Outcome<QList<RootEntry>> listed = co_await qCoro(listing).waitForFinished();
    const QList<RootEntry> entries = listed.take();

    Discovery discovery;
    QSet<QString> seen;
    for (const RootEntry& entry : entries) {
        if (entry.isFolder) {
            if (!entry.manifestText) {
                continue;
            }
            std::optional<std::pair<PluginManifest, ManifestValidation>> parsed;
            try {
                parsed = PluginManifest::parse(*entry.manifestText);
            } catch (const std::exception&) {
                continue;  // no JSON: nothing to record
            }
            const auto& [manifest, validation] = *parsed;
            if (!validation.isValid()) {
                // A manifest that lacks an id is reported under its folder's path. Rejection comes
                // before the id is marked as seen, so a later valid entry may still claim that id.
                discovery.rejected.append({manifest.id.isEmpty() ? entry.path : manifest.id,
                                           validation.errors.join(QStringLiteral("；"))});
                continue;
            }
            if (seen.contains(manifest.id)) {
                continue;
            }
            seen.insert(manifest.id);
            // Only the place where a package of this id would lie; whether such a file exists is
            // not checked here.
            const QString packagePath = QDir(root).filePath(manifest.id + kPackageSuffix);
            discovery.plugins.append(installed(manifest, entry.path, false, packagePath, store));
            continue;
        }
        std::optional<PluginPackage> package;
        std::optional<QString> folder;
        try {
            package = co_await PluginPackage::fromFile(entry.path);
            // Passes a copy, because the package's manifest is still needed below once the folder
            // is known.
            folder = co_await place(*package, root);
        } catch (const std::exception&) {
            continue;  // a broken package costs only itself
        }
        // No folder means that one the user made, or a link, holds the place; the package is then
        // skipped without an entry among the rejected.
        if (!folder || seen.contains(package->manifest.id)) {
            continue;
        }
        seen.insert(package->manifest.id);
        discovery.plugins.append(installed(package->manifest, *folder, true, entry.path, store));
    }
    co_return discovery;
}

}  // namespace varnek::plugin_discovery
