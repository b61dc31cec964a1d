#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// One cached tile: its bytes as received, when they go stale, and the
// validators to revalidate them with.
struct TileCacheEntry {
    QByteArray bytes;
    std::optional<QString> etag;
    qint64 expiresAt = 0;
    std::optional<QString> modified;

    friend bool operator==(const TileCacheEntry&, const TileCacheEntry&) = default;
};

// The tile cache folder holds one file per tile URL: a one-line JSON header
// {"expiresAt", "etag", "modified"}, a line feed, then the image bytes. Files
// are written under a temporary name and renamed into place, so a reader
// never sees half a file; temporary files are never read, counted or pruned.
// Every function runs synchronously and blocks on the disk: call them off the UI thread.
namespace tile_cache_file {

inline constexpr qint64 kMaxHeaderBytes = 4'096;
inline constexpr qint64 kPruneBudgetBytes = 134'217'728;  // 128 MiB
inline constexpr auto kIncomingSuffix = ".incoming";

// Lowercase hexadecimal SHA-256 of the URL's UTF-8 bytes.
QString fileName(const QString& url);
// The entry of the file, or none when it is missing, unreadable or breaks any rule.
std::optional<TileCacheEntry> read(const QString& path);
// Writes the entry under "<path>.incoming" and renames it onto path, creating
// the folder when missing; false on any file-system failure.
bool write(const QString& path, const TileCacheEntry& entry);
// Deletes the file; a missing file or a failure is ignored.
void remove(const QString& path);
// Deletes the oldest-written files of the folder until their total size is at
// most the budget. Any file-system failure ends the run where it stands.
void prune(const QString& folder, qint64 budgetBytes = kPruneBudgetBytes);

}  // namespace tile_cache_file

}  // namespace varnek
