#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <filesystem>
#include <system_error>

// File system failures of the package operations, passed on as std::filesystem reports them.
namespace varnek::package_file_error {

inline std::filesystem::path pathOf(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// What failed on the path; the reason is the system's, from errno right after the failure.
inline std::filesystem::filesystem_error fromErrno(const char* what, const QString& path) {
    const int code = errno != 0 ? errno : EIO;
    return std::filesystem::filesystem_error(what, pathOf(path),
                                             std::error_code(code, std::generic_category()));
}

}  // namespace varnek::package_file_error
