#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace varnek::atomic_file {

// Who may read the file once written.
enum class Access {
    usual,      // as the old file allowed, or as the process's defaults allow a new one
    ownerOnly,  // mode 0600 from the first byte on: the file may hold secrets
};

// Replaces the file's content in one step: readers see either the old or the new
// content, never a half-written file. Missing parent folders are created.
// Answers nothing on success, else the error text.
std::optional<QString> write(const QString& path, const QByteArray& content,
                             Access access = Access::usual);

}  // namespace varnek::atomic_file
