/*
 * Pins down the on-disk format of cached tiles, the pruning of their folder and the rules for
 * judging a server's answer. A cache file is one line of JSON followed by the image bytes; the
 * tests write raw files to show which ones are read and which count as absent. Pruning is tried on
 * sparse files with set ages, so 130 MiB costs no disk space. The response rules are plain
 * functions over bytes and header strings, checked from tables of cases with a fixed current time.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>

#include "map/tiles/tile_cache_file.h"
#include "map/tiles/tile_response_rules.h"

namespace varnek {
namespace {

// The signature itself contains two line feeds, so reading it back shows that a file is split at
// its first line feed only.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, 'p');

// A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
void writeRaw(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

// A file that cannot be opened reads as empty, which then fails the caller's comparison.
QByteArray readRaw(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TileCacheFile, NamesFilesByTheUrlDigest) {
    // This is the SHA-256 of the text in lowercase hex. Another digest or spelling would no longer
    // find tiles already on disk.
    EXPECT_EQ(tile_cache_file::fileName(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(TileCacheFile, WritesTheHeaderLineThenTheBytesAndReadsThemBack) {
    QTemporaryDir dir;
    // The folder nested does not exist yet, so write has to create it.
    const QString path = dir.filePath(QStringLiteral("nested/tile"));
    const TileCacheEntry entry{.bytes = kPng,
                               .etag = QStringLiteral("\"v1\""),
                               .expiresAt = 1'700'000'000'123,
                               .modified = std::nullopt};
    ASSERT_TRUE(tile_cache_file::write(path, entry));
    // Compared byte for byte: key order, no spaces, and null for an absent validator.
    EXPECT_EQ(
        readRaw(path),
        QByteArray(R"({"expiresAt":1700000000123,"etag":"\"v1\"","modified":null})") + '\n' + kPng);
    // The temporary name next to the target must be gone once the write succeeds.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".incoming")));
    EXPECT_EQ(tile_cache_file::read(path), entry);
}

TEST(TileCacheFile, AnyBrokenRuleReadsAsAbsent) {
    const QByteArray header =
        R"({"expiresAt":5,"etag":null,"modified":"Mon, 01 Jan 2024 00:00:00 GMT"})";
    const QByteArray longHeader = R"({"expiresAt":5,"etag":")" + QByteArray(4096, 'e') + "\"}";
    struct Case {
        const char* name;
        QByteArray content;
        bool readable;
    };
    // The limits are tested from both sides. The header text around the etag takes 25 bytes, so
    // 4096 - 25 filler bytes make a header of exactly 4096, not counting the line feed. In the
    // long one, 4095 bytes plus the closing quote and brace make 4097. The body may hold 393216
    // bytes, which is 384 KiB, and one more makes the file unreadable. Absent validators are
    // allowed, but those present must be strings or null.
    const Case cases[] = {
        {"valid", header + '\n' + kPng, true},
        {"validators absent", QByteArray(R"({"expiresAt":5})") + '\n' + kPng, true},
        {"header of 4096 bytes",
         QByteArray(R"({"expiresAt":5,"etag":")") + QByteArray(4096 - 25, 'e') + "\"}\n" + kPng,
         true},
        {"body of 393216 bytes", header + '\n' + QByteArray(393'216, 'b'), true},
        {"header of 4097 bytes", longHeader.left(4095) + "\"}" + '\n' + kPng, false},
        {"no line feed", header, false},
        {"empty header", '\n' + kPng, false},
        {"body of 393217 bytes", header + '\n' + QByteArray(393'217, 'b'), false},
        {"not JSON", "expiresAt=5\n" + kPng, false},
        {"not an object", "[5]\n" + kPng, false},
        {"expiry not an integer", QByteArray(R"({"expiresAt":5.5})") + '\n' + kPng, false},
        {"expiry missing", QByteArray(R"({"etag":null})") + '\n' + kPng, false},
        {"etag a number", QByteArray(R"({"expiresAt":5,"etag":7})") + '\n' + kPng, false},
        {"modified an object", QByteArray(R"({"expiresAt":5,"modified":{}})") + '\n' + kPng, false},
        {"header not UTF-8", QByteArray("{\"expiresAt\":5,\"etag\":\"\xff\"}") + '\n' + kPng,
         false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the file name, so it must not contain a slash.
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeRaw(path, c.content);
        EXPECT_EQ(tile_cache_file::read(path).has_value(), c.readable);
    }
    EXPECT_FALSE(tile_cache_file::read(dir.filePath(QStringLiteral("missing"))));
}

// A file of the given logical size that takes no disk space, written at the given age.
void makeSparse(const QString& path, qint64 size, int ageSeconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(size));
    // Closed before the time is set, so that nothing done through this handle can change it
    // afterwards.
    file.close();
    std::filesystem::last_write_time(
        std::filesystem::path(path.toStdString()),
        std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
}

TEST(TileCacheFile, PruningDeletesTheOldestUntilTheBudgetHolds) {
    QTemporaryDir dir;
    constexpr qint64 kMiB = 1024 * 1024;
    // 130 files of 1 MiB, file i written i minutes ago, and a large stray temporary file.
    for (int i = 0; i < 130; ++i) {
        makeSparse(dir.filePath(QStringLiteral("tile%1").arg(i)), kMiB, 60 * i);
    }
    // At 100000 seconds this is the oldest file here. Were it counted, 50 more tiles would have to
    // go; were it up for deletion, it would go first.
    makeSparse(dir.filePath(QStringLiteral("stray.incoming")), 50 * kMiB, 100'000);
    QDir(dir.path()).mkdir(QStringLiteral("sub"));

    tile_cache_file::prune(dir.path());

    for (int i = 0; i < 130; ++i) {
        // File i takes 1 MiB, so the 128 newest fill the 128 MiB budget exactly. Reaching the
        // budget is allowed, and only the two oldest, 128 and 129, are deleted.
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("tile%1").arg(i))), i < 128) << i;
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("stray.incoming"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sub"))));

    // Within the budget nothing goes.
    tile_cache_file::prune(dir.path());
    // The 128 tiles and the stray file; the folder sub is not listed under Files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 129);
}

TEST(TileResponseRules, ImagesAreKnownByTheirFirstBytes) {
    // Brings the four-byte samples below to 12 bytes, so that their length is not what decides.
    const QByteArray pad(8, '\0');
    // The fourth byte is wrong on purpose: the first three are enough for PNG, and the first two
    // for JPEG on the next line.
    EXPECT_TRUE(tile_response_rules::isImage(QByteArray("\x89PNx") + pad));
    EXPECT_TRUE(tile_response_rules::isImage(QByteArray("\xff\xd8xx") + pad));
    // The length is given because the literal contains zero bytes, at which it would otherwise
    // end. RIFF alone is not enough; bytes 8 to 11 must say WEBP.
    EXPECT_TRUE(tile_response_rules::isImage(QByteArray("RIFF\0\0\0\0WEBP", 12)));
    EXPECT_FALSE(tile_response_rules::isImage(QByteArray("RIFF\0\0\0\0WAVE", 12)));
    // A complete PNG signature, but 8 bytes are too short to count as an image.
    EXPECT_FALSE(tile_response_rules::isImage(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    EXPECT_FALSE(tile_response_rules::isImage("<!DOCTYPE html><html>"));
}

TEST(TileResponseRules, DirectivesAreWholeWordsInAnyCase) {
    using tile_response_rules::hasDirective;
    EXPECT_TRUE(hasDirective(QStringLiteral("max-age=60, Private"), QStringLiteral("private")));
    EXPECT_TRUE(hasDirective(QStringLiteral("NO-STORE"), QStringLiteral("no-store")));
    EXPECT_FALSE(hasDirective(QStringLiteral("privately"), QStringLiteral("private")));
    EXPECT_FALSE(hasDirective(QStringLiteral("no-stored"), QStringLiteral("no-store")));
    // An underscore belongs to the word, just as a letter does.
    EXPECT_FALSE(hasDirective(QStringLiteral("x_private"), QStringLiteral("private")));
    // A part of a longer word does not hide the whole word after it.
    EXPECT_TRUE(hasDirective(QStringLiteral("privately, private"), QStringLiteral("private")));
    // An empty name matches nothing, although an empty string is found in any text.
    EXPECT_FALSE(hasDirective(QStringLiteral("private"), QString()));
}

TEST(TileResponseRules, ExpiryFollowsTheCacheHeaders) {
    constexpr qint64 now = 1'700'000'000'000;
    constexpr qint64 day = 86'400'000;
    struct Case {
        const char* name;
        std::map<QString, QString> headers;
        bool street;
        qint64 expected;
    };
    // The street flag only chooses the fallback when no usable header is present: 7 days for
    // street tiles, 1 day for others. Age is taken off max-age, so 600 less 100 seconds leaves
    // 500000 ms, and a negative rest counts as expiring now. Lifetimes stop at 30 days, even for a
    // number too long for 64 bits. The expires case is 6400 seconds after now, which is midnight
    // on 15 November 2023.
    const Case cases[] = {
        {"no-cache wins", {{"cache-control", "max-age=600, No-Cache"}}, true, now},
        {"max-age less age",
         {{"cache-control", "max-age=600"}, {"age", "100"}},
         true,
         now + 500'000},
        {"age past max-age", {{"cache-control", "max-age=600"}, {"age", "700"}}, true, now},
        {"max-age clamped",
         {{"cache-control", "public, MAX-AGE=100000000"}},
         false,
         now + 30 * day},
        {"max-age beyond 64 bits",
         {{"cache-control", "max-age=99999999999999999999999"}},
         false,
         now + 30 * day},
        {"bad age counts 0",
         {{"cache-control", "max-age=60"}, {"age", "soon"}},
         true,
         now + 60'000},
        {"s-maxage is not max-age", {{"cache-control", "s-maxage=60"}}, false, now + day},
        {"expires", {{"expires", "Wed, 15 Nov 2023 00:00:00 GMT"}}, true, 1'700'006'400'000},
        {"bad expires", {{"expires", "soon"}}, true, now + 7 * day},
        {"nothing, street", {}, true, now + 7 * day},
        {"nothing, weather", {}, false, now + day},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tile_response_rules::expiry(c.headers, now, c.street), c.expected);
    }
}

}  // namespace
}  // namespace varnek
