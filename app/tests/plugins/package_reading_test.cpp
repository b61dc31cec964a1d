/*
 * Checks how archive bytes are opened as a plugin package in memory, and what a refusal says.
 * Tests build an archive, pass it to refusalOf and compare the message, with an empty text meaning
 * that the package opened. They go through the size and count limits, the entry names and the
 * manifest. Entries with unusual names or name flags are built with rawZipOf, the others with
 * zipOf.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "io/format_error.h"
#include "plugins/package/plugin_package.h"
#include "support/plugins/package_archives.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using testing::kMiB;
using testing::manifestText;
using testing::RawEntry;
using testing::rawZipOf;
using testing::storedEntry;
using testing::ZipEntry;
using testing::zipOf;

// The message a package is refused with, "" when it opens.
QString refusalOf(const QByteArray& bytes) {
    try {
        // Just the package's own refusals are turned into text. Another exception type, such as
        // the TypeError of a manifest member, passes through, so that case is tested with
        // EXPECT_THROW instead.
        PluginPackage::fromBytes(bytes);
    } catch (const PluginPackageException& refusal) {
        return refusal.message();
    }
    return QString();
}

// A package does not open without this entry, so archives meant to pass need it, and it counts
// towards the limits like any other.
ZipEntry manifestEntry(const QString& id = QStringLiteral("sample")) {
    return {QStringLiteral("plugin.json"), manifestText(id)};
}

TEST(PluginPackageReading, OpensAPackageWithItsFilesInArchiveOrderAndItsHash) {
    const QByteArray bytes = zipOf({{QStringLiteral("data/b.json"), "[1]"},
                                    manifestEntry(),
                                    {QStringLiteral("data/"), {}},
                                    {QStringLiteral("a.txt"), ""}});
    const PluginPackage package = PluginPackage::fromBytes(bytes);
    EXPECT_EQ(package.manifest.id, QStringLiteral("sample"));
    QStringList paths;
    for (const PluginPackageFile& file : package.files) {
        paths.append(file.path);
    }
    // The manifest may stand anywhere in the archive, and the entry "data/" is missing from the
    // list because folders are not kept as files.
    EXPECT_EQ(paths, (QStringList{"data/b.json", "plugin.json", "a.txt"}));
    EXPECT_EQ(*package.file(QStringLiteral("data/b.json")), "[1]");
    EXPECT_EQ(*package.file(QStringLiteral("a.txt")), "") << "an entry without content";
    // The hash is taken over the archive as it stands, not over the unpacked content, so the same
    // files zipped differently count as another package.
    EXPECT_EQ(
        package.sha256,
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(QString::fromUtf8(PluginPackageException(QStringLiteral("x")).what()),
              QStringLiteral("PluginPackageException: x"));
}

TEST(PluginPackageReading, LimitsHoldAtTheirValueAndRefuseOneMore) {
    // Four stored files just under 8 MiB and a comment pad the archive to exactly 32 MiB.
    const QByteArray filler(8 * kMiB - 1024, 'f');
    QList<ZipEntry> entries{manifestEntry()};
    for (int i = 0; i < 4; ++i) {
        entries.append({QStringLiteral("f%1.bin").arg(i), filler, std::nullopt, true});
    }
    // A comment adds exactly its own length to the archive, so measuring once without it gives the
    // padding needed to hit the limit to the byte.
    const qint64 unpadded = zipOf(entries).size();
    const QByteArray exact = zipOf(entries, QByteArray(32 * kMiB - unpadded, 'c'));
    ASSERT_EQ(exact.size(), 32 * kMiB);
    EXPECT_EQ(refusalOf(exact), QString());
    EXPECT_EQ(refusalOf(zipOf(entries, QByteArray(32 * kMiB - unpadded + 1, 'c'))),
              QStringLiteral("包体积超过上限"));

    // The manifest and f1 to f511 make 512 entries, the largest number accepted. The folder added
    // below is the 513th, and it counts although it never becomes a file of the package.
    QList<ZipEntry> many{manifestEntry()};
    for (int i = 1; i < 512; ++i) {
        many.append({QStringLiteral("f%1").arg(i), "x"});
    }
    EXPECT_EQ(refusalOf(zipOf(many)), QString()) << "512 entries";
    many.append({QStringLiteral("folder/"), {}});
    EXPECT_EQ(refusalOf(zipOf(many)), QStringLiteral("包内文件数超过 512")) << "folders count";

    EXPECT_EQ(
        refusalOf(zipOf({manifestEntry(), {QStringLiteral("big.bin"), QByteArray(8 * kMiB, 0)}})),
        QString());
    EXPECT_EQ(refusalOf(zipOf(
                  {manifestEntry(), {QStringLiteral("big.bin"), QByteArray(8 * kMiB + 1, 0)}})),
              QStringLiteral("单文件过大：big.bin"));

    // Each file is under the single-file limit, but together they unpack to 35 MiB. The zeros
    // deflate to very little, so the archive's own size is not what gets it refused.
    QList<ZipEntry> fiveOfSeven{manifestEntry()};
    for (int i = 0; i < 5; ++i) {
        fiveOfSeven.append({QStringLiteral("s%1.bin").arg(i), QByteArray(7 * kMiB, 0)});
    }
    EXPECT_EQ(refusalOf(zipOf(fiveOfSeven)), QStringLiteral("解压后总体积超过上限（防 zip 炸弹）"));
}

TEST(PluginPackageReading, EntryNamesAreNormalisedOrRefused) {
    struct Case {
        const char* name;
        // The name as the package will list it, or nothing if the name is refused.
        std::optional<QString> path;
    };
    // Backslashes are turned into slashes before the segments are looked at, so a doubled
    // backslash leaves an empty segment just as "a//b" does. Empty, "." and ".." segments are
    // refused rather than resolved, while "..a" and "b.." are ordinary names. Case is kept.
    for (const Case& c :
         {Case{"/etc/x", std::nullopt}, Case{"\\etc\\x", std::nullopt}, Case{"C:x", std::nullopt},
          Case{"c:/x", std::nullopt}, Case{"a/../b", std::nullopt}, Case{"..", std::nullopt},
          Case{"./a", std::nullopt}, Case{"a//b", std::nullopt}, Case{"a\\\\b", std::nullopt},
          Case{"a/", std::nullopt}, Case{"", std::nullopt},
          Case{"a\\b\\c.txt", QStringLiteral("a/b/c.txt")},
          Case{"..a/b..", QStringLiteral("..a/b..")},
          Case{"Plugin.JSON", QStringLiteral("Plugin.JSON")}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PluginPackage::normalizeEntryName(QString::fromUtf8(c.name)), c.path);
        // Names ending in a slash are folder entries, which a package may contain whatever they
        // are called, so they would not be refused here. The empty name is checked through
        // normalizeEntryName alone.
        if (!c.path && *c.name != '\0' && !QByteArray(c.name).endsWith('/')) {
            // The message quotes the name as it stood in the archive, before any change to its
            // slashes.
            EXPECT_EQ(refusalOf(rawZipOf({storedEntry("plugin.json", manifestText("sample")),
                                          storedEntry(c.name, "x")})),
                      QStringLiteral("包内存在非法路径：") + QString::fromUtf8(c.name));
        }
    }
    const PluginPackage backslashed = PluginPackage::fromBytes(rawZipOf(
        {storedEntry("plugin.json", manifestText("sample")), storedEntry("bin\\run.sh", "x")}));
    EXPECT_NE(backslashed.file(QStringLiteral("bin/run.sh")), nullptr);
    // Folder entries are never written, whatever their name.
    EXPECT_EQ(refusalOf(rawZipOf({storedEntry("../../outside/", {}), storedEntry("/abs/", {}),
                                  storedEntry("plugin.json", manifestText("sample"))})),
              QString());
    // A name in another code page would read as some other path elsewhere.
    RawEntry latin1 = storedEntry("caf\xe9.txt", "x");
    // The byte 0xE9 is no valid UTF-8 here. Without the flag the entry is refused by its path,
    // with U+FFFD shown for the byte; with the flag set, further down, the archive as a whole
    // counts as unreadable.
    latin1.utf8Name = false;
    EXPECT_EQ(refusalOf(rawZipOf({storedEntry("plugin.json", manifestText("sample")), latin1})),
              QStringLiteral("包内存在非法路径：caf\uFFFD.txt"));
    latin1.utf8Name = true;
    EXPECT_TRUE(refusalOf(rawZipOf({storedEntry("plugin.json", manifestText("sample")), latin1}))
                    .startsWith(QStringLiteral("不是有效的 .vke / ZIP 包：")))
        << "a name flagged as UTF-8 that is not";
}

TEST(PluginPackageReading, TheManifestMustSitAtTheRootAndBeValid) {
    EXPECT_EQ(refusalOf(zipOf({{QStringLiteral("sub/plugin.json"), manifestText("sample")}})),
              QStringLiteral("包根目录缺少 plugin.json"));
    EXPECT_EQ(refusalOf(zipOf({{QStringLiteral("Plugin.json"), manifestText("sample")}})),
              QStringLiteral("包根目录缺少 plugin.json"))
        << "names are compared case-sensitively";
}

TEST(PluginPackageReading, ManifestFaultsAreWorded) {
    const auto withManifest = [](const QByteArray& text) {
        return refusalOf(zipOf({{QStringLiteral("plugin.json"), text}}));
    };
    // All faults of the manifest are reported at once, in the order of the checks, behind one
    // prefix and joined by a full-width semicolon.
    EXPECT_EQ(withManifest(manifestText(QStringLiteral("Bad Id"), QString())),
              QStringLiteral("清单校验失败：id 非法：只允许小写字母/数字/点/下划线/连字符，长度 "
                             "2-64，且以字母数字开头。；name 不能为空。"));
    EXPECT_TRUE(
        withManifest("{\"id\": ").startsWith(QStringLiteral("plugin.json 不是合法 JSON：")));
    // The bad byte sits inside an otherwise well-formed text. It is refused and not replaced by
    // U+FFFD, unlike in the messages a plugin sends.
    EXPECT_EQ(withManifest("{\"name\": \"\xff\"}"),
              QStringLiteral("plugin.json 不是合法 JSON：plugin.json is not UTF-8"));
    // A member of the wrong type is the manifest reader's own refusal, passed on.
    EXPECT_THROW(PluginPackage::fromBytes(zipOf(
                     {{QStringLiteral("plugin.json"), R"({"schema": 1, "id": "ab", "icon": 5})"}})),
                 TypeError);
    EXPECT_TRUE(refusalOf("not a zip").startsWith(QStringLiteral("不是有效的 .vke / ZIP 包：")));
}

}  // namespace
}  // namespace varnek
