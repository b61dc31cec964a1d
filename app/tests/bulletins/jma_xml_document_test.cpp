/*
 * Checks the layer beneath the telegram parsers: the readers for numbers and serials, and the
 * document class with its lookups by element name. Constructing a document either succeeds or
 * throws a FormatError that tells cause and offset. The lookups work on the nodes of such a
 * document and ignore namespace prefixes. The last test pins the limits on size and depth from
 * both sides.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

#include "io/format_error.h"
#include "services/bulletins/jma/jma_xml_dom.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

namespace dom = jma_xml_dom;

TEST(JmaXmlNumbers, ReadsTheTelegramFormsOnly) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // A value too large for a double becomes an infinity and one too small becomes zero, instead
    // of failing. 0.00001e-320 is 1e-325, below the smallest double above zero, about 4.9e-324.
    // Infinity counts only in this spelling, and full-width digits are refused.
    const struct {
        const char16_t* text;
        std::optional<double> value;
    } cases[] = {
        {u" 6.5\n", 6.5},
        {u"+1.5e2", 150.0},
        {u"-0.25", -0.25},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u"2E-1", 0.2},
        {u"-Infinity", -kInf},
        {u"Infinity", kInf},
        {u"1e400", kInf},
        {u"-1e400", -kInf},
        {u"1e-400", 0.0},
        {u"0.00001e-320", 0.0},
        {u"不明", std::nullopt},
        {u"", std::nullopt},
        {u"nan", std::nullopt},
        {u"inf", std::nullopt},
        {u"0x10", std::nullopt},
        {u"1,5", std::nullopt},
        {u"1e", std::nullopt},
        {u"++1", std::nullopt},
        {u"５", std::nullopt},
        {u"1 2", std::nullopt},
        {u".", std::nullopt},
        {u"-", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(dom::readNumber(text), c.value);
    }
    // NaN is not equal to itself, so it cannot stand in the table above, which compares with
    // EXPECT_EQ.
    const std::optional<double> nan = dom::readNumber(QStringLiteral(" NaN "));
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(JmaXmlNumbers, SerialIsADecimalIntegerElseZero) {
    const struct {
        const char* text;
        // Zero also stands for text that cannot be read. The last case overflows: a qint64 ends at
        // 9223372036854775807.
        qint64 serial;
    } cases[] = {{"3", 3},    {" +12 ", 12}, {"-4", -4},
                 {"abc", 0},  {"", 0},       {"1.0", 0},
                 {"0x1F", 0}, {"1 2", 0},    {"99999999999999999999", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dom::readSerial(QString::fromUtf8(c.text)), c.serial);
    }
}

TEST(JmaXmlDocument, InnerTextKeepsNestedWhiteSpaceAndDecodesOnlyBuiltInEntities) {
    const dom::Document document(
        "<jmx:Report xmlns:jmx=\"urn:x\">\n"
        "  <jmx:Area>\n\t<Name> 東京&amp;<![CDATA[<都>]]>&#x533A; </Name>\n\t<Code>1</Code>\n  "
        "</jmx:Area>\n"
        "  <Name>second</Name>\n"
        "</jmx:Report>");
    // Nodes are handles into the document's memory, so the document must outlive them.
    const pugi::xml_node root = document.root();
    EXPECT_TRUE(dom::isNamed(root, "Report"));
    const pugi::xml_node area = dom::first(root, "Area");
    // Only the outer ends are trimmed. The space that closes Name and the line break and tab
    // before Code stay, and the CDATA section joins the text around it.
    EXPECT_EQ(dom::innerText(area), QStringLiteral("東京&<都>区 \n\t1"));
    // The first in document order is the nested one; the direct child is the later one.
    EXPECT_EQ(dom::innerText(dom::first(root, "Name")), QStringLiteral("東京&<都>区"));
    // text() looks at direct children only, whereas first() searches all levels below.
    EXPECT_EQ(dom::text(root, "Name"), QStringLiteral("second"));
    EXPECT_EQ(dom::text(root, "Missing"), QString());
    // The search starts below the given node, so a node never finds itself.
    EXPECT_FALSE(dom::first(area, "Area"));
}

TEST(JmaXmlDocument, RefusesWhatDoesNotReadWithCauseAndOffset) {
    const struct {
        const char* why;
        QByteArray text;
    } cases[] = {
        {"empty", QByteArray()},
        {"only a comment", "<!-- nothing -->"},
        {"unclosed", "<Report><Head>"},
        {"mismatched", "<Report></Head>"},
        {"two roots", "<Report/><Report/>"},
        {"text only", "地震"},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><Report/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            dom::Document document(c.text);
            // Reached only when the constructor did not throw. An exception of another type is not
            // caught here and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const FormatError& error) {
            EXPECT_TRUE(error.message().startsWith(u"JMA XML: ")) << error.what();
            EXPECT_TRUE(error.message().contains(u" at offset ")) << error.what();
        }
    }
}

TEST(JmaXmlDocument, ReadsUtf8DeclaredInAnyCaseOrNotDeclared) {
    // The encoding's name is matched without regard to case, and a document that declares none is
    // read as UTF-8.
    for (const QByteArray& text :
         {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Report/>"),
          QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><Report/>"),
          QByteArray("<?xml version=\"1.0\"?><Report/>"), QByteArray("<Report/>")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(std::string(dom::Document(text).root().name()), "Report");
    }
    try {
        dom::Document document("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><Report/>");
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), u"JMA XML: unsupported encoding Shift_JIS at offset 0");
    }
}

// A depth of 2 gives <a><a></a></a>, so the outermost element counts as one level.
QByteArray nested(int depth) {
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

TEST(JmaXmlDocument, BoundsSizeAndNesting) {
    // 17 is the length of the two tags, 8 and 9 bytes, so the text is exactly as long as the
    // limit.
    QByteArray atLimit = "<Report>" + QByteArray(dom::Document::kMaxBytes - 17, ' ') + "</Report>";
    ASSERT_EQ(atLimit.size(), dom::Document::kMaxBytes);
    EXPECT_NO_THROW(dom::Document{atLimit});
    // One more space between the tags keeps the XML well formed, so only the size can be the cause
    // of the refusal.
    atLimit.insert(8, ' ');
    EXPECT_THROW(dom::Document{atLimit}, FormatError);

    EXPECT_NO_THROW(dom::Document{nested(dom::Document::kMaxDepth)});
    EXPECT_THROW(dom::Document{nested(dom::Document::kMaxDepth + 1)}, FormatError);
}

}  // namespace
}  // namespace varnek
