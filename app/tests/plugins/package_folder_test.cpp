/*
 * Checks the ways a plugin package meets the file system: extracting it below a root folder,
 * swapping a new folder for an old one, packing a folder into an archive and opening an archive
 * from disk. The tests lay out real files and links in a temporary folder, run the operation and
 * then list what is left. Extraction goes to root/demo, named after the manifest id, and the swap
 * works with two hidden neighbours, .demo.staging and .demo.replaced, which must be gone
 * afterwards. Asynchronous calls go through settle, which hands back the result or throws the
 * failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>

#include <zip.h>

#include "plugins/package/package_folder.h"
#include "plugins/package/plugin_package.h"
#include "support/plugins/package_archives.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::manifestText;
using testing::settle;
using testing::ZipEntry;
using testing::zipOf;

// The test framework makes a new fixture object for each test, so each starts with an empty
// folder. The helpers take paths relative to it.
class PluginPackageFolderTest : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // A failed assertion in here ends this helper and not the test that called it; the test is
    // still marked as failed. The file is closed when out goes out of scope, so the bytes are on
    // disk for the next step.
    void writeFile(const QString& relative, const QByteArray& bytes) const {
        const QString file = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    QByteArray readFile(const QString& relative) const {
        QFile in(path(relative));
        // A file that cannot be opened gives a marker text, so it cannot be mistaken for an empty
        // one in a comparison.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // The names in a folder, hidden ones too, sorted.
    QStringList entriesOf(const QString& relative) const {
        // Without the hidden entries, a leftover .demo.staging or .demo.replaced would not show,
        // and the checks that root holds just "demo" would pass wrongly.
        return QDir(path(relative))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    // Adds the manifest in front, so a test lists just the files it is about. The id "demo" fixes
    // the folder name that the tests look for below root. Going through real archive bytes also
    // gives the package its hash.
    PluginPackage package(const QList<ZipEntry>& files) const {
        QList<ZipEntry> entries{
            {QStringLiteral("plugin.json"), manifestText(QStringLiteral("demo"))}};
        entries.append(files);
        return PluginPackage::fromBytes(zipOf(entries));
    }

    // The root need not exist beforehand. A failed extraction comes out of settle as an exception,
    // which the tests for failures rely on.
    QString extract(const PluginPackage& opened) const {
        return settle(opened.extractTo(path(QStringLiteral("root"))));
    }

    // Removes the folder and its content when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(PluginPackageFolderTest, ExtractingReplacesTheOldFolderWholeWithRegularFilesOfMode0644) {
    writeFile(QStringLiteral("root/demo/stale.txt"), "old");
    // A leftover staging folder has to be emptied before it is used again, or junk would move into
    // root/demo along with the new files.
    writeFile(QStringLiteral("root/.demo.staging/junk"), "left by a crash");
    // The modes hold the regular-file bit 0100000 plus permissions: 0755 for the script, and 0777
    // with the set-user-id bit 04000 for the data file. Both must come out as 0644.
    const PluginPackage opened = package({{QStringLiteral("bin/run.sh"), "#!/bin/sh\n", 0100755},
                                          {QStringLiteral("data.json"), "{}", 0104777}});
    EXPECT_EQ(extract(opened), path(QStringLiteral("root/demo")));

    EXPECT_EQ(entriesOf(QStringLiteral("root")), QStringList{QStringLiteral("demo")})
        << "no staging or replaced folder is left";
    EXPECT_EQ(entriesOf(QStringLiteral("root/demo")),
              (QStringList{".vke-package", "bin", "data.json", "plugin.json"}));
    EXPECT_EQ(readFile(QStringLiteral("root/demo/bin/run.sh")), "#!/bin/sh\n");
    for (const QString& file : {QStringLiteral("bin/run.sh"), QStringLiteral("data.json")}) {
        SCOPED_TRACE(file.toStdString());
        const std::filesystem::path written(
            QFile::encodeName(path(QStringLiteral("root/demo/") + file)).toStdString());
        // The comparison is exact and includes the special bits, so a surviving execute or
        // set-user-id bit fails it.
        EXPECT_EQ(std::filesystem::status(written).permissions(), std::filesystem::perms(0644));
    }
    EXPECT_EQ(PluginPackage::installedHash(path(QStringLiteral("root/demo"))), opened.sha256);
}

TEST_F(PluginPackageFolderTest, NothingOutsideTheRootIsTouchedThroughLinks) {
    writeFile(QStringLiteral("outside/keep.txt"), "mine");
    // It has the same name as the package's manifest, so writing through a link would overwrite it
    // and show in its content, not just in the listing.
    writeFile(QStringLiteral("outside/plugin.json"), "not yours");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("root"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("root/demo"))));
    // Both places are links to the outside folder: clearing the old or the staging folder through
    // them would delete keep.txt, and extracting through them would add a.txt there. The links
    // themselves must go and leave their target alone.
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("root/.demo.staging"))));

    extract(package({{QStringLiteral("a.txt"), "new"}}));

    EXPECT_FALSE(QFileInfo(path(QStringLiteral("root/demo"))).isSymLink());
    EXPECT_EQ(readFile(QStringLiteral("root/demo/a.txt")), "new");
    EXPECT_EQ(entriesOf(QStringLiteral("outside")), (QStringList{"keep.txt", "plugin.json"}));
    EXPECT_EQ(readFile(QStringLiteral("outside/plugin.json")), "not yours");
}

TEST_F(PluginPackageFolderTest, AFailedExtractionLeavesTheOldFolderAsItWas) {
    writeFile(QStringLiteral("root/demo/old.txt"), "old");
    // "a" is a file, so the folder "a" cannot be made.
    const PluginPackage clash =
        package({{QStringLiteral("a"), "file"}, {QStringLiteral("a/b"), "x"}});
    // The clash appears while the new files are being written, before the old folder has been
    // given up, so old.txt is still there and no staging folder remains.
    EXPECT_THROW(extract(clash), std::filesystem::filesystem_error);
    EXPECT_EQ(entriesOf(QStringLiteral("root")), QStringList{QStringLiteral("demo")});
    EXPECT_EQ(entriesOf(QStringLiteral("root/demo")), QStringList{QStringLiteral("old.txt")});
    EXPECT_EQ(PluginPackage::installedHash(path(QStringLiteral("root/demo"))), std::nullopt)
        << "a folder the user made has no marker";
}

TEST_F(PluginPackageFolderTest, WhenTheNewFolderCannotTakeItsPlaceTheOldOneGoesBack) {
    writeFile(QStringLiteral("root/demo/old.txt"), "old");
    writeFile(QStringLiteral("root/.demo.staging/new.txt"), "new");
    const auto fsPath = [this](const QString& relative) {
        return std::filesystem::path(QFile::encodeName(path(relative)).toStdString());
    };
    // A real file system cannot be made to refuse this one move, for root too, while it let the
    // old folder go aside a moment before; so the move is one that fails.
    const package_folder::MoveFolder failingMove = [](const std::filesystem::path& from,
                                                      const std::filesystem::path& to) {
        throw std::filesystem::filesystem_error(
            "full", from, to, std::make_error_code(std::errc::no_space_on_device));
    };
    // The first three paths are the new folder, its destination and the place where the old folder
    // waits during the swap. The injected move throws on each call, so if the old folder's way
    // back went through it too, demo would be missing below.
    EXPECT_THROW(
        package_folder::replaceFolder(fsPath(QStringLiteral("root/.demo.staging")),
                                      fsPath(QStringLiteral("root/demo")),
                                      fsPath(QStringLiteral("root/.demo.replaced")), failingMove),
        std::filesystem::filesystem_error);
    EXPECT_EQ(entriesOf(QStringLiteral("root/demo")), QStringList{QStringLiteral("old.txt")});
    EXPECT_EQ(readFile(QStringLiteral("root/demo/old.txt")), "old");
    // The old folder has to be moved back, not copied, or its set-aside twin would remain.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("root/.demo.replaced"))));
}

TEST_F(PluginPackageFolderTest, TheMarkerIsTheExtractionsOwn) {
    // The forged marker has 64 characters, the length of a SHA-256 in hex, so its form alone does
    // not give it away. Extraction must write its own marker over it.
    const PluginPackage forged = package({{QStringLiteral(".vke-package"), QByteArray(64, 'a')}});
    extract(forged);
    EXPECT_EQ(PluginPackage::installedHash(path(QStringLiteral("root/demo"))), forged.sha256);
    // Rules out that the check above passes just because the forged text happens to be the real
    // hash.
    EXPECT_NE(forged.sha256, QString(64, u'a'));
}

TEST_F(PluginPackageFolderTest, PackingTakesRegularVisibleFilesSortedWithoutLinks) {
    writeFile(QStringLiteral("p/plugin.json"), manifestText(QStringLiteral("demo")));
    writeFile(QStringLiteral("p/b/x.txt"), "x");
    writeFile(QStringLiteral("p/a.txt"), "a");
    writeFile(QStringLiteral("p/B.txt"), "B");
    // Names with a leading dot and __pycache__ are left out at the top and inside b alike, so the
    // rule has to hold at each depth.
    for (const char* skipped : {"p/.git/config", "p/__pycache__/m.pyc", "p/node_modules/p/i.js",
                                "p/.hidden", "p/b/.env", "p/b/__pycache__/n.pyc"}) {
        writeFile(QString::fromLatin1(skipped), "skip");
    }
    writeFile(QStringLiteral("elsewhere/secret.txt"), "secret");
    // One link leads to a file and one to a folder. Following either would put secret.txt, which
    // lies outside the packed folder, into the archive.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere/secret.txt")),
                            path(QStringLiteral("p/linked.txt"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("p/linked"))));

    const testing::VirtualClock clock;
    const QByteArray packed = PluginPackage::packDirectory(path(QStringLiteral("p")), clock);
    const PluginPackage opened = PluginPackage::fromBytes(packed);
    QStringList paths;
    for (const PluginPackageFile& file : opened.files) {
        paths.append(file.path);
    }
    // The order is by character code over the whole path: "B" is 0x42 and "a" is 0x61, so B.txt
    // comes first.
    EXPECT_EQ(paths, (QStringList{"B.txt", "a.txt", "b/x.txt", "plugin.json"}));
    EXPECT_EQ(*opened.file(QStringLiteral("b/x.txt")), "x");

    // Every entry deflated, mode 0644.
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. The archive reads straight from packed, which
    // therefore has to outlive it.
    zip_source_t* source = zip_source_buffer_create(packed.constData(), packed.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    for (zip_uint64_t i = 0; i < zip_uint64_t(zip_get_num_entries(archive, 0)); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, i, 0, &system, &attributes);
        EXPECT_EQ(system, ZIP_OPSYS_UNIX);
        // For entries marked as Unix, the upper 16 bits hold the file mode: 0100000 for a regular
        // file plus 0644.
        EXPECT_EQ(attributes >> 16, 0100644u);
    }
    // Closes the archive without writing anything and frees the source with it, since a successful
    // open took that over.
    zip_discard(archive);
}

TEST_F(PluginPackageFolderTest, PackingRefusesAFolderWithoutARootManifest) {
    writeFile(QStringLiteral("p/sub/plugin.json"), manifestText(QStringLiteral("demo")));
    const testing::VirtualClock clock;
    // Gives the refusal's message, or an empty text if packing succeeds. Other exceptions pass
    // through and fail the test.
    const auto refusalOf = [&](const QString& folder) {
        try {
            PluginPackage::packDirectory(folder, clock);
        } catch (const PluginPackageException& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(refusalOf(path(QStringLiteral("p"))),
              QStringLiteral("目录里没有 plugin.json，不能打包"));
    EXPECT_EQ(refusalOf(path(QStringLiteral("missing"))), QStringLiteral("目录不存在"));
}

TEST_F(PluginPackageFolderTest, OpeningAFileReadsNoMoreThanTheLimitAllows) {
    const QByteArray bytes =
        zipOf({{QStringLiteral("plugin.json"), manifestText(QStringLiteral("demo"))}});
    writeFile(QStringLiteral("demo.vke"), bytes);
    EXPECT_EQ(settle(PluginPackage::fromFile(path(QStringLiteral("demo.vke")))).sha256,
              PluginPackage::fromBytes(bytes).sha256);
    // A file that cannot be read is a file system error, while content that is refused raises a
    // PluginPackageException.
    EXPECT_THROW(settle(PluginPackage::fromFile(path(QStringLiteral("missing.vke")))),
                 std::filesystem::filesystem_error);
    // 4 GiB is 2 to the 32nd, so a size cut to 32 bits would read as 0 and slip under the limit.
    // The cast to qint64 keeps the product itself from overflowing an int.
    QFile huge(path(QStringLiteral("huge.vke")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(4) * 1024 * 1024 * 1024));  // sparse: nothing is written
    huge.close();
    try {
        settle(PluginPackage::fromFile(path(QStringLiteral("huge.vke"))));
        ADD_FAILURE() << "a 4 GiB file opened";
    } catch (const PluginPackageException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("包体积超过上限"));
    }
}

}  // namespace
}  // namespace varnek
