/*
 * Checks the reader of the regional amplification table, which maps region names to a factor, from
 * JSON text through a file to the shared asynchronous load. Unusable entries are skipped, a wrong
 * shape gives an empty map, and malformed JSON throws from parse but becomes a warning in
 * readFile.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "seismology/admin_arv_table.h"
#include "support/log_capture.h"

namespace varnek {
namespace {

TEST(AdminArvTable, ParsesClampsAndSkips) {
    // Names are trimmed and factors limited to 0.5 to 2.5, so 0.2 becomes 0.5 and 4.0 becomes 2.5.
    // Zero and below are dropped, not raised to 0.5. After trimming, both dup entries share a key
    // and the later one, 1.9, stays.
    const auto map = AdminArvTable::parse(R"({
        "version": 3,
        "regions": {
            "石川県能登": {"arv": 1.8, "vs30": 250},
            "  東京都23区 ": {"arv": 0.2},
            "大阪府北部": {"arv": 4.0},
            "zero": {"arv": 0},
            "negative": {"arv": -1},
            "text": {"arv": "1.2"},
            "   ": {"arv": 1.0},
            "no arv": {"vs30": 300},
            "not an object": 1.5,
            "dup": {"arv": 1.1},
            " dup": {"arv": 1.9}
        }
    })");
    const AdminArvTable::Map expected{{QStringLiteral("石川県能登"), 1.8},
                                      {QStringLiteral("東京都23区"), 0.5},
                                      {QStringLiteral("大阪府北部"), 2.5},
                                      {QStringLiteral("dup"), 1.9}};
    EXPECT_EQ(map, expected);
}

TEST(AdminArvTable, WrongShapesGiveAnEmptyMap) {
    EXPECT_TRUE(AdminArvTable::parse("[1, 2]").isEmpty());
    EXPECT_TRUE(AdminArvTable::parse(R"({"regions": []})").isEmpty());
    EXPECT_TRUE(AdminArvTable::parse(R"({"other": {}})").isEmpty());
    EXPECT_THROW(AdminArvTable::parse("{"), std::exception);
}

TEST(AdminArvTable, AMissingTableIsOneInfoLineAndABrokenOneAWarning) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.json"));
    const QString broken = dir.filePath(QStringLiteral("broken.json"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"regions\": ");
    // Closing flushes the buffered text, which readFile might otherwise not find on disk.
    file.close();

    testing::LogCapture log;
    EXPECT_TRUE(AdminArvTable::readFile(missing).isEmpty());
    EXPECT_EQ(log.infos(), QStringList{QStringLiteral("regional amplification table %1 is not "
                                                      "shipped; every region counts as 1.0")
                                           .arg(missing)});
    EXPECT_TRUE(log.warnings().isEmpty());

    EXPECT_TRUE(AdminArvTable::readFile(broken).isEmpty());
    ASSERT_EQ(log.warnings().size(), 1);
    // Only the part up to the path is compared; the text that follows is left open.
    EXPECT_TRUE(log.warnings()[0].startsWith(
        QStringLiteral("regional amplification table %1 failed: ").arg(broken)));
}

TEST(AdminArvTable, LoadIsSharedAndFallsBackWithoutTheAsset) {
    QFuture<AdminArvTable::Map> first = AdminArvTable::load();
    QFuture<AdminArvTable::Map> second = AdminArvTable::load();
    first.waitForFinished();
    // No public per-region table is shipped: every region counts as 1.0 downstream.
    EXPECT_TRUE(first.result().isEmpty());
    // The second future was not waited for: it can be relied on to be finished only because both
    // calls share one load.
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(second.result(), first.result());
}

}  // namespace
}  // namespace varnek
