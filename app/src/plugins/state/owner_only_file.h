#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

#include <qcoro/qcorotask.h>

// The plugin root's own records (the store, the consent record): small files that may hold API
// keys or what the user agreed to, so they are the owner's alone and never written through a
// link a plugin package could have planted.
namespace varnek::owner_only_file {

// The file's bytes, on a worker; none when it is missing, unreadable or larger than maxBytes.
QCoro::Task<std::optional<QByteArray>> read(QString path, qint64 maxBytes);

// Replaces the file with the bytes, on a worker, in one step (a crash leaves the old content or
// the new one), mode 0600, never through a link. Writes that overlap are coalesced: while one
// runs only the newest waiting content is kept. Answers why the write failed, none on success.
QCoro::Task<std::optional<QString>> replace(QString path, QByteArray content);

}  // namespace varnek::owner_only_file
