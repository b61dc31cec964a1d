/*
 * Stores tiles on disk, one file each, and keeps the folder within a size budget. write() puts a
 * JSON header line before the image bytes and swaps the finished file into place; read() undoes
 * this and rejects a file whose sizes or header fields do not fit. fileName() derives a name from
 * the URL, while the other functions take paths from the caller. prune() looks only at file sizes
 * and write times, never at the headers, so expiry plays no part in what it deletes.
 */
#include "map/tiles/tile_cache_file.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "map/tiles/tile_response_rules.h"

namespace varnek::tile_cache_file {

namespace {

namespace fs = std::filesystem;

// Goes through UTF-16 so that non-ASCII folder names reach the file system in its own encoding.
fs::path cacheFsPath(const QString& text) {
    return fs::path(text.toStdU16String());
}

// Two levels of optional keep apart what read() treats differently: the outer one is empty when
// the value has the wrong type, the inner one when it is absent or null.
std::optional<std::optional<QString>> optionalText(const nlohmann::json& header, const char* key) {
    const auto found = header.find(key);
    if (found == header.end() || found->is_null()) {
        return std::optional<QString>();
    }
    if (!found->is_string()) {
        return std::nullopt;
    }
    return std::optional<QString>(QString::fromStdString(found->get<std::string>()));
}

nlohmann::ordered_json textOrNull(const std::optional<QString>& text) {
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}

struct CachedFileInfo {
    fs::path path;
    std::uintmax_t size = 0;
    fs::file_time_type written;
};

}  // namespace

QString fileName(const QString& url) {
    // The name is 64 hexadecimal digits however long the URL is, and free of characters a path
    // could not hold.
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<TileCacheEntry> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // One byte past the longest valid file tells an oversized one (or one that grows while
    // read) apart; the file's own size bounds the buffer, so a tile costs no cap-sized block.
    const qint64 longest = kMaxHeaderBytes + 1 + tile_response_rules::kMaxTileBytes;
    const QByteArray content = file.read(std::min(file.size(), longest) + 1);
    const qsizetype headerLength = content.indexOf('\n');
    // indexOf gives -1 without a line feed and 0 for an empty header; both fail here. Only the
    // first line feed divides the file, so the image bytes may contain more.
    if (headerLength < 1 || headerLength > kMaxHeaderBytes ||
        content.size() - headerLength - 1 > tile_response_rules::kMaxTileBytes) {
        return std::nullopt;
    }
    const QByteArray headerBytes = content.left(headerLength);
    const nlohmann::json header =
        nlohmann::json::parse(headerBytes.begin(), headerBytes.end(), nullptr, false);
    if (!header.is_object()) {
        return std::nullopt;
    }
    const auto expiresAt = header.find("expiresAt");
    // The parser keeps non-negative integers as unsigned. One above the qint64 maximum would turn
    // into a wrong value in the conversion below, so it is refused.
    if (expiresAt == header.end() || !expiresAt->is_number_integer() ||
        (expiresAt->is_number_unsigned() &&
         expiresAt->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))) {
        return std::nullopt;
    }
    const auto etag = optionalText(header, "etag");
    const auto modified = optionalText(header, "modified");
    if (!etag || !modified) {
        return std::nullopt;
    }
    return TileCacheEntry{
        .bytes = content.mid(headerLength + 1),
        .etag = *etag,
        .expiresAt = expiresAt->get<qint64>(),
        .modified = *modified,
    };
}

bool write(const QString& path, const TileCacheEntry& entry) {
    const nlohmann::ordered_json header{
        {"expiresAt", entry.expiresAt},
        {"etag", textOrNull(entry.etag)},
        {"modified", textOrNull(entry.modified)},
    };
    std::error_code error;
    const fs::path target = cacheFsPath(path);
    fs::create_directories(target.parent_path(), error);
    if (error) {
        return false;
    }
    // The temporary file sits beside its target, so the rename stays within one file system.
    const QString incomingPath = path + QLatin1String(kIncomingSuffix);
    {
        QFile incoming(incomingPath);
        if (!incoming.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        // dump() without an indent writes one line and escapes line feeds inside strings, so the
        // one added here is the first in the file.
        const QByteArray content = QByteArray::fromStdString(header.dump()) + '\n' + entry.bytes;
        const bool written = incoming.write(content) == content.size() && incoming.flush();
        // Closed before error() is read, so a failure to close counts too, and before the rename,
        // which some platforms refuse for an open file.
        incoming.close();
        if (!written || incoming.error() != QFileDevice::NoError) {
            QFile::remove(incomingPath);
            return false;
        }
    }
    // Replaces an existing target, so until this succeeds a reader still finds the old entry.
    fs::rename(cacheFsPath(incomingPath), target, error);
    if (error) {
        QFile::remove(incomingPath);
        return false;
    }
    return true;
}

void remove(const QString& path) {
    std::error_code ignored;
    fs::remove(cacheFsPath(path), ignored);
}

void prune(const QString& folder, qint64 budgetBytes) {
    std::error_code error;
    std::vector<CachedFileInfo> files;
    std::uintmax_t total = 0;
    // increment(error) reports a failure where ++ would throw. The loop then ends, and the check
    // after it stops the run before anything is deleted.
    for (fs::directory_iterator it(cacheFsPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        const fs::path& path = it->path();
        // symlink_status does not follow links, so links are skipped like folders. Other regular
        // files count whatever their name, so the folder must hold nothing but the cache.
        if (path.filename().string().ends_with(kIncomingSuffix) ||
            !fs::is_regular_file(fs::symlink_status(path, error)) || error) {
            if (error) {
                return;
            }
            continue;
        }
        CachedFileInfo info{.path = path, .size = fs::file_size(path, error), .written = {}};
        if (error) {
            return;
        }
        info.written = fs::last_write_time(path, error);
        if (error) {
            return;
        }
        total += info.size;
        files.push_back(std::move(info));
    }
    if (error || total <= std::uintmax_t(budgetBytes)) {
        return;
    }
    // Reading does not renew the write time, so the order is by age of writing, not by last use.
    // With files of 60, 50 and 40 MiB, oldest first, and a budget of 128 MiB, deleting the first
    // brings 150 down to 90 and ends the run.
    std::ranges::sort(files, {}, &CachedFileInfo::written);
    for (const CachedFileInfo& file : files) {
        if (total <= std::uintmax_t(budgetBytes)) {
            return;
        }
        // A file that is already gone is no error; its size is still rightly taken off the total.
        fs::remove(file.path, error);
        if (error) {
            return;
        }
        total -= file.size;
    }
}

}  // namespace varnek::tile_cache_file
