/*
 * Gives the earthquake and the tsunami parser the same documents with declared entities, extreme
 * nesting or extreme size. HeadlineReaders reduces each result to its headline, which shows
 * whether an entity was replaced. Entity references must stay as written, and documents that are
 * too deep or too large must end in a FormatError.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "io/format_error.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

// The headline each parser reads from a telegram whose head headline is `headline`.
struct HeadlineReaders {
    testing::VirtualClock clock;
    QString earthquake(const QByteArray& text) const {
        const std::optional<JmaXmlReport> report = JmaXmlGeophysicalParser().parseReport(text);
        // A marker instead of an empty string, and a different one for each parser, so two missing
        // results never compare as equal.
        return report ? report->headline : QStringLiteral("<no report>");
    }
    QString tsunami(const QByteArray& text) const {
        const std::optional<TsunamiAlert> alert = JmaXmlTsunamiParser(clock).parse(text);
        return alert ? alert->headlineText : QStringLiteral("<no alert>");
    }
};

QByteArray withDoctype(const QByteArray& doctype, const QByteArray& headline) {
    // The titles name both earthquake and tsunami information, so both parsers accept the
    // document. The headline goes in unescaped and may hold references or elements.
    return "<?xml version=\"1.0\"?>\n" + doctype +
           "\n<Report><Control><Title>津波情報</Title></Control><Head><Title>地震情報</Title>"
           "<InfoKind>津波情報</InfoKind><Headline><Text>" +
           headline + "</Text></Headline></Head></Report>";
}

TEST(JmaXmlHostileInput, DeclaredEntitiesAreNeitherFetchedNorExpanded) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile secret(folder.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOP-SECRET-MARKER");
    // The marker must be on disk before parsing, or a fetch would find an empty file and go
    // unnoticed.
    secret.close();
    const QByteArray external = withDoctype(
        "<!DOCTYPE Report [<!ENTITY xxe SYSTEM \"file://" + secret.fileName().toUtf8() +
            "\"><!ENTITY % remote SYSTEM \"file://" + secret.fileName().toUtf8() + "\">%remote;]>",
        "&xxe;");
    QByteArray laughs = "<!DOCTYPE Report [<!ENTITY lol0 \"lol\">";
    // Each level names the one below ten times, so lol9 would grow to 10^9 copies of "lol", three
    // billion characters.
    for (int level = 1; level <= 9; ++level) {
        laughs += "<!ENTITY lol" + QByteArray::number(level) + " \"" +
                  QByteArray("&lol" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
    }
    laughs += "]>";
    const QByteArray billion = withDoctype(laughs, "&lol9;");

    const HeadlineReaders read;
    for (const QByteArray& text : {external, billion}) {
        EXPECT_EQ(read.earthquake(text), read.tsunami(text));
        // The references themselves have five and six characters; the marker in the file has 17
        // and would break the limit.
        EXPECT_LT(read.earthquake(text).size(), 10) << read.earthquake(text).toStdString();
        EXPECT_FALSE(read.earthquake(text).contains(u"TOP-SECRET"));
        EXPECT_TRUE(read.earthquake(text).startsWith(u'&'));  // left as written
    }
}

TEST(JmaXmlHostileInput, OversizedAndDeepDocumentsAreRefusedWithoutDeepWalks) {
    const HeadlineReaders read;
    // These tags take 7,000,000 bytes, no more than the sections in deepDoctype below, which is
    // accepted. The refusal therefore comes from the depth and not from the size.
    const QByteArray deep = withDoctype(QByteArray(), QByteArray("<a>").repeated(1'000'000) +
                                                          QByteArray("</a>").repeated(1'000'000));
    const QByteArray oversized = withDoctype(QByteArray(), QByteArray(8 * 1024 * 1024, 'x'));
    for (const QByteArray& text : {deep, oversized}) {
        EXPECT_THROW(read.earthquake(text), FormatError);
        EXPECT_THROW(read.tsunami(text), FormatError);
    }
    // The DTD is skipped without recursion, however deep its sections nest.
    const QByteArray deepDoctype =
        withDoctype("<!DOCTYPE Report [" + QByteArray("<![ ").repeated(1'000'000) +
                        QByteArray("]]>").repeated(1'000'000) + "]>",
                    "ok");
    EXPECT_EQ(read.earthquake(deepDoctype), QStringLiteral("ok"));
    EXPECT_EQ(read.tsunami(deepDoctype), QStringLiteral("ok"));
}

}  // namespace
}  // namespace varnek
