/*
 * Checks the plain functions under the sample catalogue: reading the JSON index into samples, and
 * deciding whether a sample passes the category filter and search text. Reading is lenient about
 * single entries and strict about the document as a whole.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "io/format_error.h"
#include "services/drills/jmaxml_sample.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

// Of the eight array elements only the four objects become samples, in their order; the rest are
// skipped without an error. A missing or null field becomes an empty string.
TEST(JmaXmlSampleIndex, ReadsObjectsInOrderAndKeepsOddValuesAsText) {
    const QList<JmaXmlSample> samples = jmaxml_sample::readIndex(QByteArrayLiteral(R"([
        {"path": "a.xml", "title": "震源", "kind": "地震情報", "infoType": "発表",
         "category": "earthquake"},
        42, "text", null, ["nested"],
        {"path": "b.xml", "title": 12.5, "kind": null, "category": "Tsunami"},
        {"title": true, "infoType": {"x": 1}, "category": 3},
        {"path": "v.xml", "category": "volcano"}
    ])"));
    ASSERT_EQ(samples.size(), 4);
    EXPECT_EQ(samples[0], (JmaXmlSample{"a.xml", "震源", "地震情報", "発表",
                                        JmaXmlSampleCategory::earthquake}));
    // A number shows as its text; a category is matched exactly, so "Tsunami" is no tsunami.
    EXPECT_EQ(samples[1], (JmaXmlSample{"b.xml", "12.5", "", "", JmaXmlSampleCategory::other}));
    // An object without a path is still kept. Its infoType shows as compact JSON, and a category
    // that is no string falls to other.
    EXPECT_EQ(samples[2],
              (JmaXmlSample{"", "true", "", R"({"x":1})", JmaXmlSampleCategory::other}));
    EXPECT_EQ(samples[3].category, JmaXmlSampleCategory::volcano);
}

// Empty bytes are refused too, not read as an empty list. The byte FF cannot occur in UTF-8.
TEST(JmaXmlSampleIndex, RefusesWhatIsNoArrayOfUtf8Json) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"object", QByteArrayLiteral(R"({"path": "a.xml"})")},
        {"malformed", QByteArrayLiteral(R"([{"path": )")},
        {"not UTF-8", QByteArray("[{\"title\": \"\xff\"}]")},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(jmaxml_sample::readIndex(c.bytes), FormatError);
    }
}

// The query is trimmed and compared without case, and a sample must pass the filter as well as the
// query. Title and kind are joined by a space, so "quake 地震" matches across the end of "Distant
// Quake" and the start of "地震情報".
TEST(JmaXmlSampleIndex, SearchMatchesTitleKindAndPathInAnyCaseButNotTheType) {
    const JmaXmlSample sample{"32-35_VXSE53.xml", "Distant Quake", "地震情報", "取消",
                              JmaXmlSampleCategory::earthquake};
    const struct {
        QString query;
        std::optional<JmaXmlSampleCategory> filter;
        bool shown;
    } cases[] = {
        {"", std::nullopt, true},
        {"   ", JmaXmlSampleCategory::earthquake, true},
        {"  distant QUAKE ", std::nullopt, true},
        {"地震情報", std::nullopt, true},
        {"vxse53", std::nullopt, true},
        {"quake 地震", std::nullopt, true},  // title, " ", kind
        {"取消", std::nullopt, false},
        {"", JmaXmlSampleCategory::tsunami, false},
        {"distant", JmaXmlSampleCategory::other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(jmaxml_sample::matches(sample, c.filter, c.query), c.shown);
    }
}

}  // namespace
}  // namespace varnek
