/*
 * Checks how DMDATA telegrams become warnings, earthquake events and tsunami alerts, and which
 * reports of a warning may pass on. The telegrams carry JMA sample XML, either untouched or with
 * pieces of text replaced, so a case differs from a well-formed body only in what it tests. The
 * parser judges each telegram by itself and asks its clock only when it needs the present time.
 * The sequencer remembers what it has accepted for each event id, so the order in which events are
 * offered to it matters.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <functional>

#include "clock/iso_time.h"
#include "io/format_error.h"
#include "services/dmdata/telegrams/dmdata_eew_sequencer.h"
#include "services/dmdata/telegrams/dmdata_telegram_parser.h"
#include "support/local_time_zone.h"
#include "support/qt_printers.h"
#include "support/samples/jma_xml_samples.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

// Sample 77_01_01 (出典：気象庁) with the listed replacements made, as a VXSE45 telegram.
DmdataTelegram eewTelegram(const QList<QPair<QString, QString>>& replacements = {},
                           bool test = false) {
    QString body =
        QString::fromUtf8(testing::jmaXmlSample(QStringLiteral("77_01_01_240613_VXSE45")));
    // Replacements run in the order given, and each changes every occurrence in the body, so a
    // later one also sees text written by an earlier one.
    for (const auto& [from, to] : replacements) {
        // A pattern that is missing from the sample fails the test. Without this check a case
        // would silently run against the unaltered text.
        EXPECT_TRUE(body.contains(from)) << from.toStdString();
        body.replace(from, to);
    }
    // This time lies three seconds after the sample's own report time, 14:14:57Z, so a test can
    // tell which of the two was used.
    return DmdataTelegram{QStringLiteral("t1"), QStringLiteral("VXSE45"),
                          QStringLiteral("2024-04-17T14:15:00Z"), body, test};
}

// The prefix doubles as the telegram's id. The time stays empty, so a report time can come only
// from the body or the clock.
DmdataTelegram sampleTelegram(const QString& prefix, const QString& type) {
    return DmdataTelegram{prefix, type, QString(), QString::fromUtf8(testing::jmaXmlSample(prefix)),
                          false};
}

class DmdataTelegramParserTest : public ::testing::Test {
protected:
    // The clock stands in January 2027, years after the samples, so the present time cannot be
    // confused with one read from a telegram.
    testing::VirtualClock clock{1'800'000'000'000};
    DmdataTelegramParser parser{clock};
};

// All 33 samples go through one sequencer in their published order. Each must parse, and it is the
// sequencer alone that decides what is accepted.
TEST_F(DmdataTelegramParserTest, AWarningSequenceIsReadAndKeptInOrderUntilItsCancellation) {
    DmdataEewSequencer sequencer;
    QList<qint64> accepted;
    std::optional<EarthquakeEvent> first;
    std::optional<EarthquakeEvent> cancellation;
    for (int n = 1; n <= 33; ++n) {
        const QString prefix = QStringLiteral("77_01_%1_240613_VXSE45").arg(n, 2, 10, QChar(u'0'));
        const std::optional<EarthquakeEvent> event =
            parser.parseEew(sampleTelegram(prefix, "VXSE45"));
        ASSERT_TRUE(event) << prefix.toStdString();
        EXPECT_EQ(event->id, "20240417231454");
        if (sequencer.shouldAccept(*event)) {
            accepted.append(event->reportNum);
        }
        // Keeps the first report for the field checks below and for offering it again after the
        // cancellation.
        first = first ? first : event;
        if (event->cancelled) {
            cancellation = event;
        }
    }
    QList<qint64> expected;
    for (qint64 serial = 1; serial <= 32; ++serial) {
        expected.append(serial);
    }
    expected.append(32);  // the cancellation repeats the last serial
    EXPECT_EQ(accepted, expected);
    ASSERT_TRUE(cancellation);
    // A cancellation carries no condition, even though it belongs to a warning that ran to 32
    // reports.
    EXPECT_FALSE(cancellation->condition);
    EXPECT_FALSE(sequencer.shouldAccept(*cancellation)) << "a repeated cancellation";
    EXPECT_FALSE(sequencer.shouldAccept(*first)) << "a report after the cancellation";

    // The sample gives 23:14:47+09:00. Events carry UTC with milliseconds, so nine hours come off
    // and ".000Z" is added.
    EXPECT_EQ(first->originTime, "2024-04-17T14:14:47.000Z");
    EXPECT_EQ(first->reportTime, "2024-04-17T14:14:57.000Z");
    EXPECT_EQ(first->hypoCenter, "豊後水道");
    EXPECT_DOUBLE_EQ(first->latitude, 33.1);
    EXPECT_DOUBLE_EQ(first->longitude, 132.4);
    // The coordinate text ends in -40000, a height in metres, which becomes a depth of 40 km.
    EXPECT_DOUBLE_EQ(first->depthKm, 40);
    EXPECT_DOUBLE_EQ(first->magnitude, 4.2);
    EXPECT_EQ(first->maxShindo, "3");
    EXPECT_EQ(first->source, "JMA");
    EXPECT_EQ(first->kind, "予報");
    // The parser leaves isEew unset even on a warning, so code that needs the flag cannot rely on
    // the parser for it.
    EXPECT_FALSE(first->isEew);
    EXPECT_FALSE(first->cancelled);
    EXPECT_FALSE(first->condition);
}

TEST_F(DmdataTelegramParserTest, ReportsOfOneEventPassOnlyWithAHigherNumber) {
    DmdataEewSequencer sequencer;
    const auto report = [](const char* id, qint64 serial, bool cancelled = false) {
        EarthquakeEvent event;
        event.id = QString::fromLatin1(id);
        event.reportNum = serial;
        event.cancelled = cancelled;
        return event;
    };
    // Event a passes with 1 and 3, then 2 and 3 are refused because neither is above 3. Event b
    // has its own count and may start at 2. The cancellation of a passes although its 1 is below
    // 3, and from then on even 9 is refused. Event b is untouched by that and goes on to 3.
    EXPECT_TRUE(sequencer.shouldAccept(report("a", 1)));
    EXPECT_TRUE(sequencer.shouldAccept(report("a", 3)));
    EXPECT_FALSE(sequencer.shouldAccept(report("a", 2)));
    EXPECT_FALSE(sequencer.shouldAccept(report("a", 3)));
    EXPECT_TRUE(sequencer.shouldAccept(report("b", 2))) << "events are kept apart";
    EXPECT_TRUE(sequencer.shouldAccept(report("a", 1, true))) << "a lower-numbered cancellation";
    EXPECT_FALSE(sequencer.shouldAccept(report("a", 9)));
    EXPECT_TRUE(sequencer.shouldAccept(report("b", 3)));
}

// Telegrams that are readable but unwanted give an empty result, while XML that is not well formed
// throws FormatError. Callers of parseEew have to deal with both outcomes.
TEST_F(DmdataTelegramParserTest, TrainingTestAndIdlessReportsGiveNothing) {
    EXPECT_FALSE(parser.parseEew(eewTelegram({{"<Status>通常", "<Status>訓練"}})));
    EXPECT_FALSE(parser.parseEew(eewTelegram({{"<Status>通常", "<Status>試験"}})));
    EXPECT_FALSE(parser.parseEew(eewTelegram({}, true)));
    // The closing tag is not part of the pattern, so the element stays in place with empty
    // content.
    EXPECT_FALSE(parser.parseEew(eewTelegram({{"<EventID>20240417231454", "<EventID>"}})));
    // The body is still the valid warning. The changed type code is enough for parseEew to refuse
    // it.
    DmdataTelegram otherType = eewTelegram();
    otherType.type = QStringLiteral("VXSE44");
    EXPECT_FALSE(parser.parseEew(otherType));
    // Opening and closing tags are renamed together, so the XML stays well formed and only the
    // Report element is gone.
    EXPECT_FALSE(
        parser.parseEew(eewTelegram({{"<Report ", "<Other "}, {"</Report>", "</Other>"}})));
    // The unaltered telegram is the control: it shows that the refusals above come from the
    // changes made.
    EXPECT_TRUE(parser.parseEew(eewTelegram()));
    // This end tag is cut short, which makes the document itself unreadable.
    EXPECT_THROW(parser.parseEew(eewTelegram({{"</Report>", "</Repo"}})), FormatError);
}

TEST_F(DmdataTelegramParserTest, FieldsFollowTheirFallbacks) {
    // The virtual clock does not move during the test, so this text equals what the parser writes
    // when it falls back to the present.
    const QString now = iso_time::format(clock.nowMs());
    const QString coordinate = QStringLiteral("+33.1+132.4-40000/");
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> replacements;
        std::function<void(const EarthquakeEvent&)> check;
    };
    // An empty value and an unreadable one can fall back differently. An emptied report time takes
    // the telegram's 14:15:00Z, while "soon" takes the clock's time. An empty origin time follows
    // the report time, 14:14:57Z. A magnitude of "NaN" stays NaN, but "big" becomes 0. Magnitude
    // 1.0 at 10 km marks an assumed source only with an Accuracy element and without a
    // cancellation. The magnitude patterns include the end of the preceding attribute, so they hit
    // that element's value and no other 4.2.
    const Case cases[] = {
        {"serial abc counts as 1",
         {{"<Serial>1<", "<Serial>abc<"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.reportNum, 1); }},
        {"serial 7",
         {{"<Serial>1<", "<Serial> 7 <"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.reportNum, 7); }},
        {"cancellation",
         {{"<InfoType>発表", "<InfoType>取消"}},
         [](const EarthquakeEvent& e) { EXPECT_TRUE(e.cancelled); }},
        {"forecast From empty, To 5-",
         {{"<ForecastInt><From>3</From><To>3</To>", "<ForecastInt><From></From><To>5-</To>"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.maxShindo, "5-"); }},
        {"no ForecastInt",
         {{"<ForecastInt><From>3</From><To>3</To></ForecastInt>", ""}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.maxShindo, ""); }},
        {"report time empty: the telegram's time",
         {{"<ReportDateTime>2024-04-17T23:14:57+09:00", "<ReportDateTime>"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.reportTime, "2024-04-17T14:15:00.000Z"); }},
        {"report time unreadable: now",
         {{"<ReportDateTime>2024-04-17T23:14:57+09:00", "<ReportDateTime>soon"}},
         [now](const EarthquakeEvent& e) { EXPECT_EQ(e.reportTime, now); }},
        {"origin time without offset is local time (JST)",
         {{"<OriginTime>2024-04-17T23:14:47+09:00", "<OriginTime>2024-04-17T23:14:40"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.originTime, "2024-04-17T14:14:40.000Z"); }},
        {"origin time empty: the report time",
         {{"<OriginTime>2024-04-17T23:14:47+09:00", "<OriginTime>"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.originTime, "2024-04-17T14:14:57.000Z"); }},
        {"magnitude NaN",
         {{"Ｍ４．２\">4.2<", "Ｍ４．２\">NaN<"}},
         [](const EarthquakeEvent& e) { EXPECT_TRUE(std::isnan(e.magnitude)); }},
        {"magnitude unreadable",
         {{"Ｍ４．２\">4.2<", "Ｍ４．２\">big<"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.magnitude, 0); }},
        {"a warning named in a Name",
         {{"<Name>豊後水道</Name>", "<Name>緊急地震速報（警報）</Name>"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.kind, "警報"); }},
        {"a warning comment",
         {{"</Intensity>", "</Intensity><Comments><WarningComment/></Comments>"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.kind, "警報"); }},
        {"assumed by M1.0 at 10 km with an accuracy",
         {{coordinate, "+33.1+132.4-10000/"}, {"Ｍ４．２\">4.2<", "Ｍ４．２\">1.0<"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.condition, QStringLiteral("仮定")); }},
        {"M1.0 at 10 km cancelled is not assumed",
         {{coordinate, "+33.1+132.4-10000/"},
          {"Ｍ４．２\">4.2<", "Ｍ４．２\">1.0<"},
          {"<InfoType>発表", "<InfoType>取消"}},
         [](const EarthquakeEvent& e) { EXPECT_FALSE(e.condition); }},
        {"M1.0 at 10 km without accuracy is not assumed",
         {{coordinate, "+33.1+132.4-10000/"},
          {"Ｍ４．２\">4.2<", "Ｍ４．２\">1.0<"},
          {"<Accuracy>", "<Precision>"},
          {"</Accuracy>", "</Precision>"}},
         [](const EarthquakeEvent& e) { EXPECT_FALSE(e.condition); }},
        {"assumed by its text",
         {{"<Headline><Text></Text>", "<Headline><Text>仮定震源要素</Text>"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.condition, QStringLiteral("仮定")); }},
        {"no Area: the Hypocenter's own Name, here none",
         {{"<Area><Name>豊後水道</Name>", "<Region><Name>豊後水道</Name>"},
          {"</LandOrSea></Area>", "</LandOrSea></Region>"}},
         [](const EarthquakeEvent& e) { EXPECT_EQ(e.hypoCenter, ""); }},
        {"no earthquake",
         {{"<Earthquake>", "<Quake>"}, {"</Earthquake>", "</Quake>"}},
         [](const EarthquakeEvent& e) {
             // Without an Earthquake element the warning still comes: its origin time is the
             // report time, and its place, position and magnitude stay empty or zero.
             EXPECT_EQ(e.originTime, e.reportTime);
             EXPECT_EQ(e.hypoCenter, "");
             EXPECT_EQ(e.latitude, 0);
             EXPECT_EQ(e.magnitude, 0);
         }},
    };
    // In POSIX notation the sign is reversed, so JST-9 means nine hours ahead of UTC. The case
    // without an offset depends on it: 23:14:40 local time becomes 14:14:40Z.
    const testing::LocalTimeZone japan("JST-9");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EarthquakeEvent> event = parser.parseEew(eewTelegram(c.replacements));
        // Every case must yield an event, since a damaged field may cost its value but not the
        // warning. The assertion also guards the dereference below.
        ASSERT_TRUE(event);
        c.check(*event);
    }
}

TEST_F(DmdataTelegramParserTest, CoordinatesReadInDegreesOrDegreeMinutes) {
    struct Case {
        const char* text;
        double latitude, longitude, depthKm;
    };
    // Four digits before the point in a latitude, or five in a longitude, mean degrees and
    // minutes: 3542.0 is 35 + 42/60 = 35.7, and 13948.0 is 139 + 48/60 = 139.8. A missing height
    // gives depth 0. A bad point is dropped as a whole: in the row with 1e400, which no double can
    // hold, the readable longitude and depth come back as 0 too.
    const Case cases[] = {
        {"+35.7+139.8-10000/", 35.7, 139.8, 10},
        {"+3542.0+13948.0-20000/", 35.7, 139.8, 20},
        {"+35.7+139.8/", 35.7, 139.8, 0},
        {"-35.7-139.8-5000/", -35.7, -139.8, 5},
        // A position out of range, minutes of 60 or more, or no point at all: the warning
        // still comes, without a position.
        {"+35.0+190.0/", 0, 0, 0},
        {"+95.0+139.8/", 0, 0, 0},
        {"+1e400+138.5-10000/", 0, 0, 0},
        {"+35.7/", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<EarthquakeEvent> event =
            parser.parseEew(eewTelegram({{"+33.1+132.4-40000/", QString::fromLatin1(c.text)}}));
        ASSERT_TRUE(event);
        // Minutes are divided by 60, so the result may differ from the decimal value in its last
        // bits.
        EXPECT_NEAR(event->latitude, c.latitude, 1e-9);
        EXPECT_NEAR(event->longitude, c.longitude, 1e-9);
        EXPECT_NEAR(event->depthKm, c.depthKm, 1e-9);
    }
}

TEST_F(DmdataTelegramParserTest, EarthquakeInformationGivesTheEventAndItsBulletin) {
    const std::optional<DmdataEarthquakeInfo> cancelled =
        parser.parseEarthquake(sampleTelegram(QStringLiteral("32-35_06_02"), "VXSE52"));
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->event.cancelled);
    EXPECT_EQ(cancelled->event.id, "20080614084350");
    EXPECT_EQ(cancelled->report.infoType, "取消");

    DmdataTelegram idless = sampleTelegram(QStringLiteral("32-35_06_01"), "VXSE52");
    idless.id = QStringLiteral("abc123");
    // The expression empties the EventID whatever its value is, so the test need not know the
    // sample's id.
    idless.body.replace(QRegularExpression(QStringLiteral("<EventID>[^<]*</EventID>")),
                        QStringLiteral("<EventID></EventID>"));
    const std::optional<DmdataEarthquakeInfo> info = parser.parseEarthquake(idless);
    ASSERT_TRUE(info);
    // Unlike a warning, an earthquake bulletin without an event id is kept, under an id built from
    // the telegram's own: abc123 becomes DMDATA_abc123.
    EXPECT_EQ(info->event.id, "DMDATA_abc123");
    // A bulletin can show "-" for its intensity, whereas a warning without ForecastInt leaves the
    // field empty.
    EXPECT_EQ(info->event.maxShindo, "-");
    EXPECT_EQ(info->event.source, "JMA");
    EXPECT_EQ(info->event.kind, "");
    EXPECT_EQ(info->event.reportNum, info->report.serial);
    EXPECT_TRUE(info->event.reportTime.endsWith(u'Z'));
    // Zero is what an unreadable position gives, so any other value shows that the coordinate was
    // read.
    EXPECT_NE(info->event.latitude, 0);

    const std::optional<DmdataEarthquakeInfo> intensities =
        parser.parseEarthquake(sampleTelegram(QStringLiteral("32-39_11_05"), "VXSE53"));
    ASSERT_TRUE(intensities);
    EXPECT_EQ(intensities->event.maxShindo, intensities->report.maxIntensity);
    EXPECT_FALSE(intensities->report.stations.isEmpty());
}

TEST_F(DmdataTelegramParserTest, TsunamiBulletinsGoThroughTheTsunamiParser) {
    const std::optional<TsunamiAlert> alert =
        parser.parseTsunami(sampleTelegram(QStringLiteral("32-39_11_02"), "VTSE41"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->hasWarning());
    // A telegram of another kind gives an empty result here and does not throw.
    EXPECT_FALSE(parser.parseTsunami(eewTelegram()));
}

}  // namespace
}  // namespace varnek
