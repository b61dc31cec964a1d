// A .vke package from anyone: a forum, a mail, a stranger. Reading it either refuses it with a
// PluginPackageException (or the manifest reader's TypeError for a member of the wrong type),
// or gives a package within every limit: unique normalised paths, a valid manifest at the root,
// and files that pack and read back to the same manifest and files.

#include <QByteArrayView>
#include <QHash>

#include "fuzz_promise.h"
#include "io/format_error.h"
#include "plugins/package/package_archive.h"
#include "plugins/package/plugin_package.h"

namespace {

using namespace varnek;
using fuzz::promise;

void checkWithinLimits(const PluginPackage& package) {
    promise(package.files.size() <= PluginPackage::kMaxEntries, "no more entries than allowed");
    QHash<QString, bool> seen;
    qint64 total = 0;
    for (const PluginPackageFile& file : package.files) {
        promise(PluginPackage::normalizeEntryName(file.path) == file.path,
                "every path is normalised");
        promise(!seen.contains(file.path), "every path comes once");
        seen.insert(file.path, true);
        promise(file.bytes.size() <= PluginPackage::kMaxFileBytes, "no file over its limit");
        total += file.bytes.size();
    }
    promise(total <= PluginPackage::kMaxTotalBytes, "no more bytes than allowed");
    promise(package.file(QStringLiteral("plugin.json")) != nullptr, "the manifest is at the root");
    promise(package.manifest.validate().isValid(), "the manifest is valid");
}

void checkRepacked(const PluginPackage& package) {
    const QByteArray repacked = package_archive::write(package.files, 0);
    // Another method (bzip2, xz) may have packed tighter than deflate does.
    if (repacked.size() > PluginPackage::kMaxPackageBytes) {
        return;
    }
    const PluginPackage again = PluginPackage::fromBytes(repacked);
    promise(again.manifest == package.manifest, "a package packed again has the same manifest");
    promise(again.files == package.files, "and the same files");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const PluginPackage package =
            PluginPackage::fromBytes(QByteArrayView(data, qsizetype(size)));
        checkWithinLimits(package);
        checkRepacked(package);
    } catch (const PluginPackageException&) {
        // The documented refusal of a package.
    } catch (const TypeError&) {
        // The manifest reader's refusal of a member of the wrong type, passed on unchanged.
    }
    return 0;
}
