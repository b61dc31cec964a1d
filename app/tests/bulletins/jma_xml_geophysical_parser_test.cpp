/*
 * Checks the path from the bytes of an earthquake or volcano telegram to a JmaXmlReport. A parse
 * has three outcomes: no value for a document of another kind, a report, or a FormatError for a
 * coordinate or magnitude that makes no sense. The tests write just the fragment they are about;
 * telegram() and quake() put the frame around it and parsed() unwraps the result. The last test
 * covers the intensity normaliser alone, whose forms also appear in the station lines.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>

#include "io/format_error.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

// A telegram with the usual frame around the given head and body parts.
QByteArray telegram(const QString& head, const QString& body,
                    const QString& control = QStringLiteral("<Title>震源・震度情報</Title>")) {
    // The fragments go in as raw markup, without escaping. This form of arg() fills the three
    // places in one pass, so a percent sign in a fragment is not taken for a place. The jmx_eb
    // prefix is declared here because bodies use it.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Report xmlns=\"http://xml.kishou.go.jp/jmaxml1/\" "
                           "xmlns:jmx_eb=\"http://xml.kishou.go.jp/jmaxml1/elementBasis1/\">"
                           "<Control>%1</Control><Head>%2</Head><Body>%3</Body></Report>")
                .arg(control, head, body))
        .toUtf8();
}

// The head marks the telegram as an earthquake report, so even an empty body gives a report.
QByteArray quake(const QString& body) {
    return telegram(
        QStringLiteral("<Title>震源・震度に関する情報</Title><InfoKind>地震情報</InfoKind>"), body);
}

JmaXmlReport parsed(const QByteArray& text) {
    const std::optional<JmaXmlReport> report = JmaXmlGeophysicalParser().parseReport(text);
    // ADD_FAILURE does not stop the test, so an empty report is returned to let the caller's
    // checks go on. A FormatError passes through to the caller.
    if (!report) {
        ADD_FAILURE() << "no report";
        return JmaXmlReport{};
    }
    return *report;
}

TEST(JmaXmlGeophysicalParser, GivesNothingForDocumentsItDoesNotHandle) {
    // These are well-formed documents that give no value, not an error. The second and third speak
    // of earthquakes, so their exclusion must win over that match. The last replaces the Control
    // title too, because the default one names earthquake information.
    const struct {
        const char* why;
        QByteArray text;
    } cases[] = {
        {"envelope root",
         "<Envelope><Report><Head><Title>地震情報</Title></Head></Report></Envelope>"},
        {"scheduled",
         telegram(QStringLiteral("<Title>地震回数に関する情報（定時）</Title>"), QString())},
        {"statistics in the headline",
         telegram(
             QStringLiteral("<Title>地震の活動状況</Title><Headline><Text>統計</Text></Headline>"),
             QString())},
        {"neither earthquake nor volcano",
         telegram(QStringLiteral("<Title>気象警報</Title>"), QString(),
                  QStringLiteral("<Title>気象警報</Title>"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(JmaXmlGeophysicalParser().parseReport(c.text), std::nullopt);
    }
}

TEST(JmaXmlGeophysicalParser, ReadsPositionsInBothCoordinateForms) {
    // Two forms are read. +35.7 is plain degrees, while +3521.60 is 35 degrees and 21.60 minutes:
    // 35 + 21.60 / 60 = 35.36. The third number is in metres with down as negative, so -10000 is a
    // depth of 10 km. An empty coordinate gives no position and no error.
    const struct {
        const char* coordinate;
        std::optional<double> latitude, longitude, depthKm;
    } cases[] = {
        {"+35.7+139.8-10000/", 35.7, 139.8, 10.0},
        {"+35.7+139.8+0/", 35.7, 139.8, 0.0},
        {"+3521.60+13843.70-20000/", 35.36, 138.0 + 43.70 / 60, 20.0},
        // South and west keep their signs in degrees and minutes.
        {"-3521.60-13843.70/", -35.36, -(138.0 + 43.70 / 60), std::nullopt},
        {"-36.1-72.6/", -36.1, -72.6, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coordinate);
        const JmaXmlReport report = parsed(quake(
            QStringLiteral("<Hypocenter><Area><jmx_eb:Coordinate>%1</jmx_eb:Coordinate></Area>"
                           "</Hypocenter>")
                .arg(QString::fromUtf8(c.coordinate))));
        // Must stop the test on a mismatch, because the next lines dereference the latitude.
        ASSERT_EQ(report.latitude.has_value(), c.latitude.has_value());
        if (c.latitude) {
            // The form with minutes involves a division, so the result is compared with a
            // tolerance.
            EXPECT_NEAR(*report.latitude, *c.latitude, 1e-9);
            EXPECT_NEAR(*report.longitude, *c.longitude, 1e-9);
        }
        EXPECT_EQ(report.longitude.has_value(), c.longitude.has_value());
        EXPECT_EQ(report.depthKm, c.depthKm);
    }
}

TEST(JmaXmlGeophysicalParser, RefusesValuesThatAreNoneOrOutOfTheirRange) {
    const auto coordinate = [](const char* text) {
        return quake(QStringLiteral("<Hypocenter><Area><jmx_eb:Coordinate>%1</jmx_eb:Coordinate>"
                                    "</Area></Hypocenter>")
                         .arg(QString::fromUtf8(text)));
    };
    // Carries a valid position, so that only the magnitude can be refused.
    const auto magnitude = [](const char* text) {
        return quake(QStringLiteral("<Hypocenter><Area><jmx_eb:Coordinate>+35.7+139.8-10000/"
                                    "</jmx_eb:Coordinate></Area></Hypocenter>"
                                    "<jmx_eb:Magnitude type=\"Mj\">%1</jmx_eb:Magnitude>")
                         .arg(QString::fromUtf8(text)));
    };
    // The message tells which reading failed. +91 is taken as degrees and minutes, 0 degrees 91
    // minutes, and fails for its minutes. +9100 is 91 degrees and 0 minutes, which is beyond the
    // pole. +180.5 is taken as plain degrees and passes 180. +1e400 overflows to infinity, and
    // +35.7/ has no longitude.
    const struct {
        QByteArray text;
        const char* error;
    } cases[] = {
        {coordinate("+1e400+138.5-10000/"),
         "JMA XML: coordinate +1e400+138.5-10000/ is not a point"},
        {coordinate("+35.7/"), "JMA XML: coordinate +35.7/ is not a point"},
        {coordinate("35.7 139.8"), "JMA XML: coordinate 35.7 139.8 is not a point"},
        {coordinate("+91+181/"), "JMA XML: coordinate +91+181/ has minutes of 60 or more"},
        {coordinate("+9100+13900/"), "JMA XML: coordinate +9100+13900/ is off the globe"},
        {coordinate("+35.7+180.5/"), "JMA XML: coordinate +35.7+180.5/ is off the globe"},
        {magnitude("Infinity"), "JMA XML: magnitude Infinity out of range"},
        {magnitude("-Infinity"), "JMA XML: magnitude -Infinity out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            JmaXmlGeophysicalParser().parseReport(c.text);
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            // The whole message is compared, including the offending text as it was written.
            EXPECT_EQ(error.message(), QString::fromUtf8(c.error));
        }
    }
    // An unknown magnitude is no error.
    EXPECT_TRUE(std::isnan(parsed(magnitude("NaN")).magnitude.value_or(0)));
}

TEST(JmaXmlGeophysicalParser, VolcanoTextWinsAndNeverHasADepth) {
    // The headline speaks of volcanic earthquakes and the default Control title of seismic
    // intensity, yet the category must be volcano. Coordinate has no jmx_eb prefix here and is
    // still found.
    const JmaXmlReport report = parsed(telegram(
        QStringLiteral("<Title>噴火警報</Title><InfoKind>噴火警報・予報</InfoKind>"
                       "<Headline><Text>火山性地震が増加しています。</Text></Headline>"),
        QStringLiteral("<VolcanoInfo><Item><Areas><Area><Name>富士山</Name>"
                       "<Coordinate>+3521.60+13843.70+3776/</Coordinate></Area></Areas></Item>"
                       "</VolcanoInfo>")));
    EXPECT_EQ(report.category, JmaXmlReportCategory::volcano);
    EXPECT_NEAR(*report.latitude, 35.36, 1e-9);
    EXPECT_NEAR(*report.longitude, 138.728333, 1e-6);
    // The third number, +3776, is a height. By the rule for earthquakes it would become a depth of
    // -3.776 km.
    EXPECT_EQ(report.depthKm, std::nullopt);
}

TEST(JmaXmlGeophysicalParser, ReadsMagnitudeIntensityAndHeadFallbacks) {
    // Each first choice is empty or absent, so the next source is used: the Control title for the
    // empty head title, the Control DateTime for the report time, and MaxIntensity for the empty
    // MaxInt. The serial abc reads as 0.
    const JmaXmlReport unknown = parsed(telegram(
        QStringLiteral("<Title></Title><Serial>abc</Serial><EventID>E1</EventID>"),
        QStringLiteral("<jmx_eb:Magnitude>不明</jmx_eb:Magnitude><MaxInt></MaxInt>"
                       "<MaxIntensity>５強</MaxIntensity>"),
        QStringLiteral("<Title>震度速報</Title><DateTime>2024-01-01T07:10:00Z</DateTime>")));
    EXPECT_EQ(unknown.title, QStringLiteral("震度速報"));
    EXPECT_EQ(unknown.reportTime, QStringLiteral("2024-01-01T07:10:00Z"));
    EXPECT_EQ(unknown.magnitude, std::nullopt);
    EXPECT_EQ(unknown.maxIntensity, QStringLiteral("５強"));  // not normalised
    EXPECT_EQ(unknown.serial, 0);
    EXPECT_EQ(unknown.eventId, QStringLiteral("E1"));

    const JmaXmlReport nan = parsed(
        quake(QStringLiteral("<jmx_eb:Magnitude>NaN</jmx_eb:Magnitude><MaxInt>6-</MaxInt>")));
    // NaN is kept as a value, whereas unreadable text or a missing element gives no value. Code
    // that uses the magnitude must expect both.
    ASSERT_TRUE(nan.magnitude.has_value());
    EXPECT_TRUE(std::isnan(*nan.magnitude));
    EXPECT_EQ(nan.maxIntensity, QStringLiteral("6-"));
    EXPECT_EQ(parsed(quake(QString())).magnitude, std::nullopt);
}

TEST(JmaXmlGeophysicalParser, CollectsInformationFactsAreasAndComments) {
    // Eleven areas, three more than the eight names that one fact line shows.
    QString eleven;
    for (int i = 1; i <= 11; ++i) {
        // arg() replaces both places marked %1, so the name and the code carry the same number.
        eleven += QStringLiteral("<Area><Name>地域%1</Name><Code>%1</Code></Area>").arg(i);
    }
    const QString block =
        QStringLiteral(
            "<Information "
            "type=\"震源・震度に関する情報（細分区域）\"><Item><Kind><Name>震度３</Name></Kind>"
            "<Areas>%1</Areas></Item>"
            "<Item><Kind><Name>震度２</Name></Kind><Areas><Area><Name>地域1</Name><Code>1</Code></"
            "Area>"
            "</Areas></Item></Information>")
            .arg(eleven);
    // The block goes in twice to show that repeated facts, areas and codes are merged.
    const JmaXmlReport report = parsed(quake(
        block + block +
        QStringLiteral(
            "<Information><Item><Area><Name>単独</Name><Code>99</Code></Area></Item>"
            "<Item><Kind><Name></Name></Kind></Item></Information>"
            "<OriginTime>2024-01-01T16:10:00+09:00</OriginTime>"
            "<Comments><ForecastComment><Text>津波の心配はありません。</Text></ForecastComment>"
            "<VarComment><Text>津波の心配はありません。</Text><Text> </Text></VarComment>"
            "<FreeFormComment>自由文</FreeFormComment></Comments>")));
    // The cut to eight names applies to the fact lines only; the list of areas keeps all eleven,
    // in the order first seen.
    QStringList expectedAreas;
    for (int i = 1; i <= 11; ++i) {
        expectedAreas << QStringLiteral("地域%1").arg(i);
    }
    // A fact joins the type, the kind and the area names, leaving out parts that are missing: an
    // item with just an area gives its bare name, and the item with an empty kind gives no fact.
    // OriginTime adds a line of its own.
    EXPECT_EQ(report.facts,
              (QStringList{QStringLiteral("震源・震度に関する情報（細分区域） · 震度３ · "
                                          "地域1、地域2、地域3、地域4、地域5、地域6、地域7、地域8"),
                           QStringLiteral("震源・震度に関する情報（細分区域） · 震度２ · 地域1"),
                           QStringLiteral("単独"),
                           QStringLiteral("OriginTime: 2024-01-01T16:10:00+09:00")}));
    EXPECT_EQ(report.areas, expectedAreas + QStringList{QStringLiteral("単独")});
    QStringList expectedCodes;
    for (int i = 1; i <= 11; ++i) {
        expectedCodes << QString::number(i);
    }
    // Code 1 occurs four times in the input, twice in each block, and once here.
    EXPECT_EQ(report.areaCodes, expectedCodes + QStringList{QStringLiteral("99")});
    // The same text from two comments is kept once and the blank one is dropped. The text directly
    // inside FreeFormComment is not collected.
    EXPECT_EQ(report.comments, QStringList{QStringLiteral("津波の心配はありません。")});
    EXPECT_EQ(report.originTime, QStringLiteral("2024-01-01T16:10:00+09:00"));
}

TEST(JmaXmlGeophysicalParser, KeepsTheFirstLineOfEachStation) {
    // A station is known by its code, or by its name when it has none.
    const JmaXmlReport report = parsed(quake(QStringLiteral(
        "<Intensity><Observation><Pref><Area><City>"
        "<IntensityStation><Name>甲</Name><Code>100</Code><Int>５弱</Int></IntensityStation>"
        "<IntensityStation><Name>甲の二</Name><Code>100</Code><Int>4</Int></IntensityStation>"
        "<IntensityStation><Name>乙</Name><Int> ６強 </Int></IntensityStation>"
        "<IntensityStation><Name>乙</Name><Int>1</Int></IntensityStation>"
        "<IntensityStation><Name>丙</Name><Code>300</Code><Int></Int></IntensityStation>"
        "<IntensityStation><Name></Name><Code>400</Code><Int>3</Int></IntensityStation>"
        "<IntensityStation><Name>丁</Name><Code>500</Code><Int>震度５弱以上未入電</Int>"
        "</IntensityStation>"
        "</City></Area></Pref></Observation></Intensity>")));
    // Three of seven lines remain. The second 100 and the second 乙 repeat a key, 丙 has no
    // intensity, and code 400 has no name.
    ASSERT_EQ(report.stations.size(), 3);
    EXPECT_EQ(report.stations[0].name, QStringLiteral("甲"));
    EXPECT_EQ(report.stations[0].code, QStringLiteral("100"));
    EXPECT_EQ(report.stations[0].intensity, QStringLiteral("5-"));
    EXPECT_EQ(report.stations[1].name, QStringLiteral("乙"));
    EXPECT_EQ(report.stations[1].code, QString());
    EXPECT_EQ(report.stations[1].intensity, QStringLiteral("6+"));
    // The replacement also works inside a longer text: ５弱 becomes 5- and the words around it stay.
    EXPECT_EQ(report.stations[2].intensity, QStringLiteral("震度5-以上未入電"));
}

TEST(JmaXmlGeophysicalParser, StationKeysAreTheirTrimmedTexts) {
    // Ideographic spaces around a code, or a code of nothing else, key the
    // station as the trimmed text reads, whatever the bytes.
    const JmaXmlReport report = parsed(quake(QStringLiteral(
        "<Intensity><Observation><Pref><Area><City>"
        "<IntensityStation><Name>甲</Name><Code>100</Code><Int>1</Int></IntensityStation>"
        "<IntensityStation><Name>甲の二</Name><Code>　100　</Code><Int>2</Int></IntensityStation>"
        "<IntensityStation><Name>乙</Name><Code>　</Code><Int>3</Int></IntensityStation>"
        "<IntensityStation><Name>乙</Name><Code>　</Code><Int>4</Int></IntensityStation>"
        "<IntensityStation><Name>乙</Name><Int>5</Int></IntensityStation>"
        "<IntensityStation><Name>丙　</Name><Int>6</Int></IntensityStation>"
        "<IntensityStation><Name>丙</Name><Code>　</Code><Int>7</Int></IntensityStation>"
        "<IntensityStation><Name>丙</Name><Int>1</Int></IntensityStation>"
        "<IntensityStation><Name>200</Name><Int>2</Int></IntensityStation>"
        "<IntensityStation><Name>丁</Name><Code>200</Code><Int>3</Int></IntensityStation>"
        "</City></Area></Pref></Observation></Intensity>")));
    // Ten lines give four stations. The padded 100 equals the plain one, the three lines of 乙
    // share one key, and so do the three of 丙.
    ASSERT_EQ(report.stations.size(), 4);
    EXPECT_EQ(report.stations[0].intensity, QStringLiteral("1"));
    EXPECT_EQ(report.stations[1].name, QStringLiteral("乙"));
    // A code made up of an ideographic space is stored as empty.
    EXPECT_EQ(report.stations[1].code, QString());
    EXPECT_EQ(report.stations[1].intensity, QStringLiteral("3"));
    EXPECT_EQ(report.stations[2].name, QStringLiteral("丙"));
    EXPECT_EQ(report.stations[2].intensity, QStringLiteral("6"));
    // Names and codes share one set of keys. The station named 200 has no code and takes the key
    // 200, so the later 丁 with code 200 is dropped.
    EXPECT_EQ(report.stations[3].name, QStringLiteral("200"));
}

TEST(JmaXmlIntensity, NormalisesKanjiAndFullWidthForms) {
    // 弱 and 強 become - and +, as do the full-width signs, and a full-width digit becomes ASCII
    // only if it is on the scale, which ends at 7; ８ therefore stays as it is. Text already in the
    // normal form does not change.
    const struct {
        const char16_t* text;
        const char16_t* normalised;
    } cases[] = {{u"５弱", u"5-"}, {u"６強", u"6+"}, {u"７", u"7"},    {u"5-", u"5-"},
                 {u" ０ ", u"0"},  {u"８", u"８"},   {u"５－", u"5-"}, {u"６＋", u"6+"},
                 {u"", u""},       {u"  ", u""}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(normalizeJmaIntensity(text), QString::fromUtf16(c.normalised));
    }
}

}  // namespace
}  // namespace varnek
