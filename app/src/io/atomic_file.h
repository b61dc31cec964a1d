#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace varnek::atomic_file {

// Replaces the file's content in one step: readers see either the old or the new
// content, never a half-written file. Missing parent folders are created.
// Answers nothing on success, else the error text.
std::optional<QString> write(const QString& path, const QByteArray& content);

}  // namespace varnek::atomic_file
