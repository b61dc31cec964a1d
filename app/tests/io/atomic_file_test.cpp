/*
 * Checks what atomic_file::write leaves on disk, both when a write fails halfway and when it
 * replaces a file that had other permissions. Each test works in its own temporary folder and
 * reads the result back from disk, so the returned error alone never decides the outcome. The
 * first test changes limits that hold for the whole process and puts them back before it checks
 * anything.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include "io/atomic_file.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

// The marker keeps a file that cannot be opened apart from one that is merely empty.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

std::filesystem::perms modeOf(const QString& path) {
    return std::filesystem::status(QFile::encodeName(path).toStdString()).permissions() &
           std::filesystem::perms::all;
}

TEST(AtomicFile, AWriteCutShortLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/state.json"));
    ASSERT_EQ(atomic_file::write(path, "old content"), std::nullopt) << "the folder is made";
    // A file size limit cuts the write short for any user, root too, as a full disk does; the
    // buffered bytes fail only when flushed.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process; when
    // ignored, the write returns an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, because an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<QString> failure = atomic_file::write(path, "new and longer content");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_NE(failure, std::nullopt);
    EXPECT_EQ(contentOf(path), "old content");
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("state.json")});
}

TEST(AtomicFile, AnOwnerOnlyFileIsTheOwnersAloneWhateverItWasBefore) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secrets.json"));
    ASSERT_EQ(atomic_file::write(path, "a"), std::nullopt);
    ASSERT_TRUE(QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_EQ(atomic_file::write(path, "b"), std::nullopt);
    EXPECT_EQ(modeOf(path), std::filesystem::perms(0644)) << "a usual write keeps the mode";
    ASSERT_EQ(atomic_file::write(path, "c", atomic_file::Access::ownerOnly), std::nullopt);
    EXPECT_EQ(modeOf(path), std::filesystem::perms(0600));
    EXPECT_EQ(contentOf(path), "c");
}

}  // namespace
}  // namespace varnek
