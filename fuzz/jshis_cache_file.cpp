// The J-SHIS cache file in the user's cache folder, where a crash, a full disk or another
// program can leave any bytes. What reads is written back the way the lookups keep it (one
// object from mesh key to entry, in order) and reads as the same entries.

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "fuzz_promise.h"
#include "services/products/jshis/jshis_ground_cache_file.h"

namespace {

using Entries = QList<std::pair<QString, varnek::GroundInfo>>;

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    varnek::fuzz::promise(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                              file.write(content) == content.size(),
                          "the file is written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace cache = varnek::jshis_ground_cache_file;
    static const QTemporaryDir folder;
    static const QString found = folder.filePath(QStringLiteral("found.json"));
    static const QString rewritten = folder.filePath(QStringLiteral("rewritten.json"));
    writeFile(found, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const Entries entries = cache::read(found);
    nlohmann::ordered_json written = nlohmann::ordered_json::object();
    for (const auto& [key, info] : entries) {
        varnek::fuzz::promise(!written.contains(key.toStdString()), "each mesh is read once");
        written[key.toStdString()] = info.toJson();
    }
    writeFile(rewritten, QByteArray::fromStdString(written.dump()));
    varnek::fuzz::promise(cache::read(rewritten) == entries,
                          "the entries written back read the same");
    return 0;
}
