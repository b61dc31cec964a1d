#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "services/products/jshis/ground_info.h"

// The file that keeps J-SHIS answers between runs: one JSON object from mesh key to
// GroundInfo::toJson. It lives in the user's own cache folder, which only the user may enter,
// so no other account can plant entries that would scale the user's intensity estimate.
namespace varnek::jshis_ground_cache_file {

QString defaultPath();

// Some 35,000 meshes, far more than one user looks up; a larger file is no cache of ours.
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// The entries in file order. A missing, unreadable or malformed file gives what was read
// before the first fault, without an error; one nested deeper than json_depth allows gives
// none, and so does one larger than kMaxFileBytes, with a warning in the log.
QList<std::pair<QString, GroundInfo>> read(const QString& path);

// Replaces the file with the content in one step, off the UI thread and one write at a time;
// while a write runs only the newest waiting content is kept, so the newest lands last. The
// folder is made private to the user; a symbolic link at the path is replaced, never followed.
// Answers the failure of the write that stored this content or a newer one.
QCoro::Task<std::optional<QString>> write(QString path, QByteArray content);

}  // namespace varnek::jshis_ground_cache_file
