#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace varnek::atomic_file {

// Replaces the file's content in one step: readers see either the old or the new
// content, never a half-written file. Missing parent folders are created.
// With permissions, the file has them before its first byte is written. Answers nothing on
// success, else the error text.
std::optional<QString> write(const QString& path, const QByteArray& content,
                             std::optional<QFileDevice::Permissions> permissions = std::nullopt);

}  // namespace varnek::atomic_file
