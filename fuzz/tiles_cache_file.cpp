// The map tile cache's files: a one-line JSON header, then the picture's bytes. The folder is on
// the user's disk, where a crash, a full disk or another program can leave any bytes. A file
// reads only within its caps, and what reads writes back to a file that reads the same.

#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "fuzz_promise.h"
#include "map/tiles/tile_cache_file.h"
#include "map/tiles/tile_response_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varnek;
    using fuzz::promise;
    static const QTemporaryDir folder;
    static const QString found = folder.filePath(QStringLiteral("found"));
    static const QString rewritten = folder.filePath(QStringLiteral("rewritten"));
    QFile file(found);
    promise(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
            "the fuzzer's file is written");
    file.close();
    const std::optional<TileCacheEntry> entry = tile_cache_file::read(found);
    if (!entry) {
        return 0;
    }
    promise(entry->bytes.size() <= tile_response_rules::kMaxTileBytes,
            "a cached picture is within the tile cap");
    promise(tile_cache_file::write(rewritten, *entry), "an entry read is written back");
    promise(tile_cache_file::read(rewritten) == entry, "an entry written back reads the same");
    return 0;
}
