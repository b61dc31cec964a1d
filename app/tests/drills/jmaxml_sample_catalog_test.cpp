/*
 * Checks the catalogue that lists samples from a JSON index and reads their XML from a ZIP
 * archive. The small tests write both files into a temporary folder and turn each task into a
 * value or an error text with settle. They pin down a difference in caching: a loaded list is kept
 * and a failed load is tried again, while a failed archive stays failed. The last test runs the
 * shipped library through the catalogue and the drill parser.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include "config/asset_paths.h"
#include "drill_fixture.h"
#include "io/format_error.h"
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"
#include "services/drills/jmaxml_drill_effects.h"
#include "services/drills/jmaxml_sample_catalog.h"
#include "support/qt_printers.h"
#include "support/task_wait.h"

namespace varnek {
namespace {

using testing::resultOf;
using testing::waitUntilReady;

// A finished task: its value, or the text of its failure.
template <typename T>
struct Settled {
    // Holds an empty string for an empty file, which is not the same as holding nothing.
    std::optional<T> value;
    // Empty on success.
    QString error;
};

// Waits for the task, then takes its result; an exception stored in the task surfaces there and is
// kept as text. A task that does not finish in time also comes back as an error, so a test fails
// instead of hanging.
template <typename T>
Settled<T> settle(QCoro::Task<T> task) {
    if (!waitUntilReady(task)) {
        return {std::nullopt, QStringLiteral("<not finished>")};
    }
    try {
        return {resultOf(task), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
}

class JmaXmlSampleCatalogTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Opening truncates, so a second call replaces the content, and the file is flushed when it
    // goes out of scope. A failed ASSERT leaves only this helper; the test itself runs on.
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

// Names must match exactly, so "A.xml" does not find "a.xml", and a folder counts as missing
// although the archive has an entry for it. The bytes C3 28 are no UTF-8, because C3 needs a
// following byte from 80 to BF; they must give an error, not replacement characters.
TEST_F(JmaXmlSampleCatalogTest, ReadsTheFileEntryOfThePathAsStrictUtf8) {
    ASSERT_TRUE(testing::writeZip(path("s.zip"), {{"dir/", {}},
                                                  {"a.xml", QByteArray("<first/>")},
                                                  {"empty.xml", QByteArray()},
                                                  {"bad.xml", QByteArray("\xc3\x28")},
                                                  {"日本.xml", QByteArray("津波")}}));
    JmaXmlSampleCatalog catalog(path("index.json"), path("s.zip"));
    auto read = [&](const QString& samplePath) {
        return settle(catalog.readXml({samplePath, {}, {}, {}, JmaXmlSampleCategory::other}));
    };
    EXPECT_EQ(read("a.xml").value, QStringLiteral("<first/>"));
    EXPECT_EQ(read("empty.xml").value, QString());
    EXPECT_EQ(read("日本.xml").value, QStringLiteral("津波"));
    EXPECT_TRUE(read("bad.xml").error.contains(QStringLiteral("not UTF-8")));
    EXPECT_EQ(read("A.xml").error, QStringLiteral("演练样例缺失：A.xml"));
    EXPECT_EQ(read("dir/").error, QStringLiteral("演练样例缺失：dir/"));
}

TEST_F(JmaXmlSampleCatalogTest, ABrokenArchiveFailsEveryReadEvenOnceRepaired) {
    writeFile("s.zip", QByteArray("PK\x03\x04 not really a zip"));
    JmaXmlSampleCatalog catalog(path("index.json"), path("s.zip"));
    const JmaXmlSample sample{"a.xml", {}, {}, {}, JmaXmlSampleCategory::earthquake};
    const QString first = settle(catalog.readXml(sample)).error;
    EXPECT_TRUE(first.startsWith(QStringLiteral("ZIP archive: "))) << first.toStdString();
    ASSERT_TRUE(testing::writeZip(path("s.zip"), {{"a.xml", QByteArray("<ok/>")}}));
    // The same catalogue repeats its first error although the file on disk is now good. Reading
    // the repaired archive would take a new catalogue object.
    EXPECT_EQ(settle(catalog.readXml(sample)).error, first);

    JmaXmlSampleCatalog missing(path("index.json"), path("none.zip"));
    EXPECT_FALSE(settle(missing.readXml(sample)).error.isEmpty());
}

// Two loads fail, first without a file and then on an object instead of an array, and the third
// succeeds with one sample. The index is then emptied, yet the fourth load still answers one, from
// memory.
TEST_F(JmaXmlSampleCatalogTest, KeepsTheListOnceLoadedAndLoadsAgainAfterAFailure) {
    JmaXmlSampleCatalog catalog(path("index.json"), path("s.zip"));
    EXPECT_FALSE(settle(catalog.load()).value);
    writeFile("index.json", QByteArray(R"({"not": "an array"})"));
    EXPECT_FALSE(settle(catalog.load()).value);
    writeFile("index.json", QByteArray(R"([{"path": "a.xml"}])"));
    // value_or turns a failed load into size 0, so the check fails cleanly instead of reading an
    // empty optional.
    EXPECT_EQ(settle(catalog.load()).value.value_or(QList<JmaXmlSample>{}).size(), 1);
    writeFile("index.json", QByteArray("[]"));
    EXPECT_EQ(settle(catalog.load()).value.value_or(QList<JmaXmlSample>{}).size(), 1);
}

// The library the program ships: every sample it lists is in the archive, and
// every earthquake and tsunami sample gives a drill.
TEST(ShippedJmaXmlLibrary, EverySampleIsThereAndDrillsAsFiled) {
    JmaXmlSampleCatalog catalog(
        asset_paths::assetPath(QStringLiteral("data/jmaxml_sample_index.json")),
        asset_paths::assetPath(QStringLiteral("data/jmaxml_samples.zip")));
    const auto loaded = settle(catalog.load());
    ASSERT_TRUE(loaded.value) << loaded.error.toStdString();
    const QList<JmaXmlSample> samples = *loaded.value;
    ASSERT_GE(samples.size(), 100);
    testing::VirtualClock clock;
    QSet<JmaXmlSampleCategory> categories;
    int tsunamiAlerts = 0;
    for (const JmaXmlSample& sample : samples) {
        SCOPED_TRACE(sample.path.toStdString());
        categories.insert(sample.category);
        EXPECT_FALSE(sample.title.isEmpty());
        const auto xml = settle(catalog.readXml(sample));
        // ASSERT ends the whole test at the first unreadable sample, since the value is
        // dereferenced next.
        ASSERT_TRUE(xml.value) << xml.error.toStdString();
        const JmaXmlDrillEffects effects = JmaXmlDrillEffects::parse(sample, *xml.value, clock);
        if (sample.category == JmaXmlSampleCategory::earthquake) {
            EXPECT_TRUE(effects.earthquake);
        }
        // A tsunami sample has to drill only where the bulletin parser gets an alert out of it;
        // the others are let through.
        if (sample.category == JmaXmlSampleCategory::tsunami &&
            JmaXmlTsunamiParser(clock).parse(xml.value->toUtf8())) {
            EXPECT_TRUE(effects.tsunami);
            ++tsunamiAlerts;
        }
    }
    // Without these checks an index lacking earthquakes or tsunamis would pass, as the loop would
    // have had nothing to test.
    EXPECT_TRUE(categories.contains(JmaXmlSampleCategory::earthquake));
    EXPECT_TRUE(categories.contains(JmaXmlSampleCategory::tsunami));
    EXPECT_GT(tsunamiAlerts, 0);
}

}  // namespace
}  // namespace varnek
