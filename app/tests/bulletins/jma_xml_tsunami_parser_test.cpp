/*
 * Feeds small hand-built telegrams to the tsunami parser and checks the alert it returns. The
 * helpers assemble the XML from the inside out: forecast items go into a forecast, which goes into
 * a telegram as its body, and ParsedAlert then parses the bytes against a virtual clock. That
 * clock starts at the telegram's own valid time, so a test that wants an expired bulletin must
 * first move it on. The tests cover which documents are accepted, how grades, stations and heights
 * are read, and when an alert counts as cancelled.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "clock/iso_time.h"
#include "io/format_error.h"
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

// Shared by the telegram's ValidDateTime and the starting point of the clock in ParsedAlert.
// Giving the two different values would change what the expiry test measures.
constexpr const char16_t* kValidTime = u"2024-01-01T18:00:00+09:00";

// Builds a complete telegram around the given parts. The extra head content lands inside Head
// after InfoKind, which is where a Headline element belongs. Status is fixed to the normal one, so
// a drill can be signalled only through the text passed in.
QByteArray tsunamiTelegram(const QString& headExtra, const QString& body,
                           const QString& infoKind = QStringLiteral("津波警報・注意報・予報"),
                           const QString& infoType = QStringLiteral("発表")) {
    // The placeholders are numbered by argument, not by position in the text: the valid time is %4
    // although it appears first. Passing all the arguments in one call replaces them in a single
    // pass, so a percent sign and digit inside the body would not be expanded again.
    return (QStringLiteral("<Report><Control><Title>津波警報・注意報・予報a</Title>"
                           "<Status>通常</Status><EditorialOffice>気象庁本庁</EditorialOffice>"
                           "</Control><Head><Title>津波警報・注意報・予報</Title>"
                           "<ReportDateTime>2024-01-01T16:22:00+09:00</ReportDateTime>"
                           "<ValidDateTime>%4</ValidDateTime>"
                           "<EventID>20240101161010</EventID><InfoType>%5</InfoType>"
                           "<Serial>2</Serial><InfoKind>%3</InfoKind>%1</Head>"
                           "<Body>%2</Body></Report>")
                .arg(headExtra, body, infoKind, QString::fromUtf16(kValidTime), infoType))
        .toUtf8();
}

// The extra XML goes inside the Item, after its Category, which is where the tests put FirstHeight
// and MaxHeight.
QString forecastItem(const QString& name, const QString& code, const QString& kind,
                     const QString& extra = QString()) {
    return QStringLiteral(
               "<Item><Area><Name>%1</Name><Code>%2</Code></Area>"
               "<Category><Kind><Name>%3</Name></Kind></Category>%4</Item>")
        .arg(name, code, kind, extra);
}

QString forecast(const QString& items) {
    return QStringLiteral("<Tsunami><Forecast>%1</Forecast></Tsunami>").arg(items);
}

// Holds the clock and builds a fresh parser for each read, so advancing the clock between two
// calls changes only the time of the second. Use read when an empty result or an exception is the
// point of the test, and the call operator when an alert must come back.
struct ParsedAlert {
    testing::VirtualClock clock{*iso_time::parse(QString::fromUtf16(kValidTime))};
    std::optional<TsunamiAlert> read(const QByteArray& text) const {
        return JmaXmlTsunamiParser(clock).parse(text);
    }
    TsunamiAlert operator()(const QByteArray& text) const {
        const std::optional<TsunamiAlert> alert = read(text);
        if (!alert) {
            // Records the failure and hands back an empty alert, so the caller's checks run on
            // without dereferencing an empty optional. A fatal ASSERT is not possible here, as it
            // needs a function that returns void.
            ADD_FAILURE() << "no alert";
            return TsunamiAlert{};
        }
        return *alert;
    }
};

TEST(JmaXmlTsunamiParser, AcceptsOnlyTsunamiDocuments) {
    const ParsedAlert parse;
    // A Tsunami element is not enough under a foreign root element; the document is turned down
    // without an exception.
    EXPECT_EQ(parse.read("<Envelope><Tsunami/></Envelope>"), std::nullopt);
    EXPECT_EQ(parse.read("<Report><Control><Title>震度速報</Title></Control><Head>"
                         "<InfoKind>震度速報</InfoKind></Head></Report>"),
              std::nullopt);
    // A control title that mentions tsunami is accepted with no Head or Body at all. What the
    // document lacks comes back as an empty text or an empty optional, and the headline falls back
    // to a general one.
    const std::optional<TsunamiAlert> byControlTitle =
        parse.read("<Report><Control><Title>地震・津波に関するお知らせ</Title></Control></Report>");
    ASSERT_TRUE(byControlTitle.has_value());
    EXPECT_EQ(byControlTitle->source, QStringLiteral("JMA XML"));
    EXPECT_EQ(byControlTitle->headline, QStringLiteral("津波情報"));
    EXPECT_EQ(byControlTitle->issueTime, QString());
    EXPECT_EQ(byControlTitle->reportedAt, std::nullopt);
    // The other way in: a Tsunami element in the body of a Report that has no title.
    EXPECT_TRUE(parse.read("<Report><Body><Tsunami/></Body></Report>").has_value());
}

TEST(JmaXmlTsunamiParser, GradesForecastAreasIntoLevelAndRegions) {
    // The forecast lists Iwate twice, with differently decorated warning names, then a watch for
    // Miyagi and a slight sea change for Fukushima. The Estimation section adds a fifth area
    // without a code or a kind.
    const TsunamiAlert alert = ParsedAlert()(tsunamiTelegram(
        QString(),
        QStringLiteral(
            "<Tsunami><Forecast>%1</Forecast>"
            "<Estimation><Item><Area><Name>沖合</Name></Area>"
            "<Station><Name>推定沖</Name><Code>21601</Code></Station></Item></Estimation>"
            "</Tsunami><Comments><WarningComment><Text>避難</Text></WarningComment>"
            "<FreeFormComment><Text>避難</Text></FreeFormComment></Comments>")
            .arg(forecastItem(
                     QStringLiteral("岩手県"), QStringLiteral("210"),
                     QStringLiteral("津波警報：発表"),
                     QStringLiteral("<FirstHeight><ArrivalTime>2024-01-01T16:30:00+09:00"
                                    "</ArrivalTime></FirstHeight><MaxHeight>"
                                    "<jmx_eb:TsunamiHeight xmlns:jmx_eb=\"urn:e\" "
                                    "unit=\" m \" description=\" ３ｍ \">3</jmx_eb:TsunamiHeight>"
                                    "<Condition>重要</Condition></MaxHeight>")) +
                 forecastItem(
                     QStringLiteral("宮城県"), QStringLiteral("220"), QStringLiteral("津波注意報"),
                     QStringLiteral("<FirstHeight><ArrivalTime>ただちに</ArrivalTime>"
                                    "<Condition>第１波の到達を確認</Condition></FirstHeight>"
                                    "<MaxHeight><TsunamiHeight>1</TsunamiHeight></MaxHeight>")) +
                 forecastItem(QStringLiteral("福島県"), QStringLiteral("250"),
                              QStringLiteral("津波予報（若干の海面変動）")) +
                 forecastItem(QStringLiteral("岩手県"), QStringLiteral("210"),
                              QStringLiteral("津波警報 2")))));
    // The highest grade among the areas, here a warning above a watch, sets both the level and the
    // headline.
    EXPECT_EQ(alert.level, QStringLiteral("津波警報"));
    EXPECT_EQ(alert.headline, QStringLiteral("津波警報"));
    EXPECT_FALSE(alert.cancelled);
    // Regions name an area once and only if it has a grade. Iwate's second item adds nothing, and
    // Fukushima's slight sea change has no grade, so four forecast items give two regions.
    EXPECT_EQ(alert.regions,
              (QStringList{QStringLiteral("岩手県 · Warning"), QStringLiteral("宮城県 · Watch")}));
    ASSERT_EQ(alert.areas.size(), 5);  // repeats and estimates are kept apart
    const TsunamiAreaInfo& iwate = alert.areas[0];
    // The suffix after the colon is dropped, just as the trailing number is for the fourth area
    // below, so both kinds reduce to the plain warning name.
    EXPECT_EQ(iwate.kind, QStringLiteral("津波警報"));
    EXPECT_EQ(iwate.grade, QStringLiteral("津波警報"));
    EXPECT_EQ(iwate.section, QStringLiteral("Forecast"));
    EXPECT_EQ(iwate.arrivalTime, QStringLiteral("2024-01-01 16:30:00"));
    // The height element has a namespace prefix here and none in Miyagi's item, and both must be
    // read. Spaces around the unit and the description are trimmed.
    EXPECT_EQ(iwate.maxHeight, 3.0);
    EXPECT_EQ(iwate.maxHeightText, QStringLiteral("３ｍ"));
    EXPECT_EQ(iwate.maxHeightUnit, QStringLiteral("m"));
    EXPECT_EQ(iwate.maxHeightCondition, QStringLiteral("重要"));
    const TsunamiAreaInfo& miyagi = alert.areas[1];
    // An arrival that is words and not a timestamp is passed through as written.
    EXPECT_EQ(miyagi.arrivalTime, QStringLiteral("ただちに"));
    EXPECT_EQ(miyagi.arrivalCondition, QStringLiteral("第１波の到達を確認"));
    EXPECT_EQ(miyagi.maxHeightText, QString());
    // This height has no unit attribute, so metres are assumed. The missing description leaves the
    // height text empty; it is not made up from the number.
    EXPECT_EQ(miyagi.maxHeightUnit, QStringLiteral("m"));
    EXPECT_EQ(alert.areas[2].grade, QString());
    EXPECT_EQ(alert.areas[3].kind, QStringLiteral("津波警報"));
    const TsunamiAreaInfo& estimate = alert.areas[4];
    EXPECT_EQ(estimate.section, QStringLiteral("Estimation"));
    // An estimated area states no kind, so it gets this label, and it has no grade that could
    // raise the level.
    EXPECT_EQ(estimate.kind, QStringLiteral("推定"));
    EXPECT_EQ(estimate.grade, QString());
    EXPECT_EQ(estimate.maxHeight, std::nullopt);
    ASSERT_EQ(alert.stations.size(), 1);
    // The estimated area has no code of its own, so the first three digits of the station code
    // 21601 stand in for it.
    EXPECT_EQ(alert.stations[0].areaCode, QStringLiteral("216"));
    EXPECT_FALSE(alert.stations[0].offshore);  // "沖" counts only in observations
    // The warning comment and the free-form comment hold the same text, which is kept once.
    EXPECT_EQ(alert.comments, QStringList{QStringLiteral("避難")});
    // The issue time keeps the telegram's local 16:22, while the reported time is an instant:
    // 16:22 at +09:00 is 07:22 UTC.
    EXPECT_EQ(alert.issueTime, QStringLiteral("2024-01-01 16:22:00"));
    EXPECT_EQ(alert.reportedAt,
              QDateTime::fromString(QStringLiteral("2024-01-01T07:22:00Z"), Qt::ISODate));
    EXPECT_EQ(alert.serial, 2);
    EXPECT_EQ(alert.eventId, QStringLiteral("20240101161010"));
    EXPECT_EQ(alert.editorialOffice, QStringLiteral("気象庁本庁"));
    EXPECT_FALSE(alert.drill);
}

TEST(JmaXmlTsunamiParser, ReadsObservedStations) {
    // The three stations differ in what marks them as offshore: the first has 沖 in its name, the
    // second has a GPS wave sensor, and the third has neither.
    const TsunamiAlert alert = ParsedAlert()(tsunamiTelegram(
        QString(),
        QStringLiteral(
            "<Tsunami><Observation><Item><Area><Name>岩手県</Name><Code>210</Code></Area>"
            "<Station><Name>釜石沖</Name><Code>21090</Code><Sensor>検潮所</Sensor>"
            "<FirstHeight><ArrivalTime>2024-01-01T16:40:00+09:00</ArrivalTime>"
            "<Initial>押し</Initial><Revise>更新</Revise></FirstHeight>"
            "<MaxHeight><DateTime>2024-01-01T16:50:00+09:00</DateTime>"
            "<TsunamiHeight unit=\"cm\" description=\"上昇中\">0.2</TsunamiHeight>"
            "<Condition>上昇中</Condition><Revise>追加</Revise></MaxHeight>"
            "<CurrentHeight><TsunamiHeight description=\"観測中\">NaN</TsunamiHeight>"
            "<Condition>観測中</Condition></CurrentHeight></Station>"
            "<Station><Name>宮古</Name><Code>21</Code><Sensor>ＧＰＳ波浪計</Sensor></Station>"
            "<Station><Name>大船渡</Name><Code>21602</Code></Station>"
            "</Item></Observation></Tsunami>"),
        QStringLiteral("津波情報")));
    ASSERT_EQ(alert.stations.size(), 3);
    const TsunamiStationInfo& kamaishi = alert.stations[0];
    EXPECT_EQ(kamaishi.areaName, QStringLiteral("岩手県"));
    EXPECT_EQ(kamaishi.areaCode, QStringLiteral("210"));
    EXPECT_TRUE(kamaishi.offshore);
    EXPECT_EQ(kamaishi.arrivalTime, QStringLiteral("2024-01-01 16:40:00"));
    EXPECT_EQ(kamaishi.firstWave, QStringLiteral("押し"));
    // The revision marks of the first wave and of the maximum height are joined with a space, in
    // that order.
    EXPECT_EQ(kamaishi.revised, QStringLiteral("更新 追加"));
    // The value stays as written next to its unit; 0.2 with the unit cm is not converted to
    // metres.
    EXPECT_EQ(kamaishi.maxHeight, 0.2);
    EXPECT_EQ(kamaishi.maxHeightUnit, QStringLiteral("cm"));
    EXPECT_EQ(kamaishi.maxHeightText, QStringLiteral("上昇中"));
    EXPECT_EQ(kamaishi.maxHeightTime, QStringLiteral("2024-01-01 16:50:00"));
    EXPECT_EQ(kamaishi.maxHeightCondition, QStringLiteral("上昇中"));
    // A current height of NaN counts as a reading, so the optional is filled and has to be tested
    // with isnan. Infinity, by contrast, is refused in the next test.
    ASSERT_TRUE(kamaishi.currentHeight.has_value());
    EXPECT_TRUE(std::isnan(*kamaishi.currentHeight));
    EXPECT_EQ(kamaishi.currentHeightText, QStringLiteral("観測中"));
    EXPECT_EQ(kamaishi.currentCondition, QStringLiteral("観測中"));
    EXPECT_TRUE(alert.stations[1].offshore);
    // The station code 21 is too short to yield an area code, so this one comes from the enclosing
    // Area.
    EXPECT_EQ(alert.stations[1].areaCode, QStringLiteral("210"));
    EXPECT_FALSE(alert.stations[2].offshore);
    EXPECT_EQ(alert.stations[2].revised, QString());
    EXPECT_EQ(alert.stations[2].maxHeightUnit, QStringLiteral("m"));
    // Observations alone give neither a level nor regions, even though their area is named.
    EXPECT_EQ(alert.level, QString());
    EXPECT_EQ(alert.regions, QStringList());
}

TEST(JmaXmlTsunamiParser, RefusesANegativeOrInfiniteHeight) {
    for (const char* height : {"-5", "Infinity", "-Infinity"}) {
        SCOPED_TRACE(height);
        const QByteArray text = tsunamiTelegram(
            QString(),
            forecast(forecastItem(
                QStringLiteral("岩手県"), QStringLiteral("210"), QStringLiteral("津波警報"),
                QStringLiteral("<MaxHeight><TsunamiHeight>%1</TsunamiHeight></MaxHeight>")
                    .arg(QString::fromLatin1(height)))));
        // The catch block is there to compare the message, which repeats the height as the
        // telegram wrote it. One bad height fails the whole read, and the failure inside the try
        // reports a read that went through.
        try {
            ParsedAlert().read(text);
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("JMA XML: tsunami height %1 out of range").arg(height));
        }
    }
}

TEST(JmaXmlTsunamiParser, TellsCancellationsFromWarnings) {
    const ParsedAlert parse;
    // The lifted kinds come with and without brackets, and the highest one stands second, so the
    // headline must be picked by grade and not by position.
    const TsunamiAlert lifted = parse(tsunamiTelegram(
        QString(), forecast(forecastItem(QStringLiteral("岩手県"), QStringLiteral("210"),
                                         QStringLiteral("津波注意報解除")) +
                            forecastItem(QStringLiteral("宮城県"), QStringLiteral("220"),
                                         QStringLiteral("大津波警報（解除）")) +
                            forecastItem(QStringLiteral("福島県"), QStringLiteral("250"),
                                         QStringLiteral("津波警報解除")))));
    EXPECT_TRUE(lifted.cancelled);
    EXPECT_EQ(lifted.level, QString());
    EXPECT_EQ(lifted.headline, QStringLiteral("大津波警報（解除）"));
    EXPECT_EQ(lifted.regions, (QStringList{QStringLiteral("岩手県"), QStringLiteral("宮城県"),
                                           QStringLiteral("福島県")}));

    const QString liftsWarning =
        QStringLiteral("<Headline><Text>津波警報を解除しました。</Text></Headline>");
    // The headline text says a warning was lifted and the only area left has no grade, so the
    // alert counts as cancelled although no item says so.
    const TsunamiAlert noGrade = parse(tsunamiTelegram(
        liftsWarning, forecast(forecastItem(QStringLiteral("岩手県"), QStringLiteral("210"),
                                            QStringLiteral("津波予報（若干の海面変動）")))));
    EXPECT_TRUE(noGrade.cancelled);
    EXPECT_EQ(noGrade.headline, QStringLiteral("津波予報（解除）"));
    EXPECT_EQ(noGrade.headlineText, QStringLiteral("津波警報を解除しました。"));

    // With the same headline text, a watch that is still in force keeps the alert alive. The
    // area's grade outweighs the wording.
    const TsunamiAlert watchRemains = parse(tsunamiTelegram(
        liftsWarning, forecast(forecastItem(QStringLiteral("岩手県"), QStringLiteral("210"),
                                            QStringLiteral("津波注意報")))));
    EXPECT_FALSE(watchRemains.cancelled);
    EXPECT_EQ(watchRemains.headline, QStringLiteral("津波注意報"));
    EXPECT_TRUE(watchRemains.hasWarning());

    // The info type for withdrawal works the other way round: it cancels the alert even though the
    // forecast still lists a watch. The headline keeps that grade with the lifted suffix, and
    // hasWarning turns false.
    const TsunamiAlert withdrawn =
        parse(tsunamiTelegram(QString(),
                              forecast(forecastItem(QStringLiteral("岩手県"), QStringLiteral("210"),
                                                    QStringLiteral("津波注意報"))),
                              QStringLiteral("津波警報・注意報・予報"), QStringLiteral("取消")));
    EXPECT_TRUE(withdrawn.cancelled);
    EXPECT_EQ(withdrawn.headline, QStringLiteral("津波注意報（解除）"));
    EXPECT_EQ(withdrawn.regions, QStringList{QStringLiteral("岩手県")});
    EXPECT_FALSE(withdrawn.hasWarning());
}

TEST(JmaXmlTsunamiParser, FallsBackToTheHeadlineInformation) {
    // The body is empty, so the areas have to come from the headline's Information. It includes an
    // area with a blank name and an item without areas, and the expected result has just two
    // entries, the second one nameless.
    const QString information = QStringLiteral(
        "<Headline><Text>＊＊＊これは訓練です＊＊＊ 津波注意報を発表しました。</Text>"
        "<Information type=\"津波予報領域表現\">"
        "<Item><Kind><Name>津波注意報</Name></Kind><Areas><Area><Name>岩手県</Name></Area>"
        "<Area><Name></Name></Area></Areas></Item>"
        "<Item><Kind><Name>津波予報（若干の海面変動）</Name></Kind></Item>"
        "</Information></Headline>");
    const TsunamiAlert alert =
        ParsedAlert()(tsunamiTelegram(information, QString(), QStringLiteral("津波情報")));
    ASSERT_EQ(alert.areas.size(), 2);
    EXPECT_EQ(alert.areas[0].section, QStringLiteral("Information"));
    EXPECT_EQ(alert.areas[0].grade, QStringLiteral("津波注意報"));
    EXPECT_EQ(alert.areas[0].maxHeightUnit, QStringLiteral("m"));
    EXPECT_EQ(alert.areas[1].name, QString());
    EXPECT_EQ(alert.level, QStringLiteral("津波注意報"));
    // Areas found this way set the level but are not listed as regions.
    EXPECT_EQ(alert.regions, QStringList());
    // Only the banner in the headline text marks this as a drill, as the Status is the normal one.
    // The banner is then stripped from the headline text.
    EXPECT_TRUE(alert.drill);
    EXPECT_EQ(alert.headlineText, QStringLiteral("津波注意報を発表しました。"));
    EXPECT_EQ(alert.headline, QStringLiteral("津波注意報"));
}

TEST(JmaXmlTsunamiParser, ForecastWithoutWarningsExpiresAfterItsValidTime) {
    ParsedAlert parse;
    const QByteArray slightRise = tsunamiTelegram(
        QString(), forecast(forecastItem(QStringLiteral("岩手県"), QStringLiteral("210"),
                                         QStringLiteral("津波予報（若干の海面変動）"))));
    // The clock stands exactly at the valid time, which still counts as valid. The same bytes are
    // parsed again after the clock moves, so nothing but the time can change the result.
    const TsunamiAlert atValidTime = parse(slightRise);
    EXPECT_FALSE(atValidTime.cancelled);
    EXPECT_EQ(atValidTime.headline, QStringLiteral("津波警報・注意報・予報"));
    parse.clock.advance(1);
    const TsunamiAlert expired = parse(slightRise);
    EXPECT_TRUE(expired.cancelled);
    EXPECT_EQ(expired.headline, QStringLiteral("津波予報（已失效）"));
    EXPECT_EQ(expired.regions, QStringList{QStringLiteral("岩手県")});
    // A graded bulletin never expires by its valid time.
    EXPECT_FALSE(
        parse(tsunamiTelegram(QString(),
                              forecast(forecastItem(QStringLiteral("岩手県"), QStringLiteral("210"),
                                                    QStringLiteral("津波注意報")))))
            .cancelled);
}

}  // namespace
}  // namespace varnek
