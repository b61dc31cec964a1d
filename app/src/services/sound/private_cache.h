#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Files the sound player keeps in the user's cache folder. The folders are the
// user's own (mode 0700) and no write follows a symbolic link, so another user
// cannot plant a link that makes the program overwrite one of our files.
namespace varnek::private_cache {

// Creates the folder with its parents and sets it to 0700. Fails (answering
// the error text) when it is a symbolic link, not a folder or not ours.
std::optional<QString> ensureFolder(const QString& path);

// The byte count of the regular file at path; nothing for a missing file or a
// symbolic link (which is never reused, only replaced).
std::optional<qint64> regularFileSize(const QString& path);

// Writes a new file beside path and renames it over path, flushed to disk
// first. A symbolic link at path is replaced, never followed.
std::optional<QString> writeFile(const QString& path, const QByteArray& bytes);

// Deletes every regular ".wav" file of the folder but the keep newest by
// modification time; a file that cannot be deleted is skipped.
void pruneWavs(const QString& folder, int keep);

}  // namespace varnek::private_cache
