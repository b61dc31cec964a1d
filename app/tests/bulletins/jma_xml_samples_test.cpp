/*
 * Runs the JMA XML geophysical and tsunami parsers over stored sample telegrams and checks what
 * each makes of them. The first test reads the whole set with both parsers and ties the outcome to
 * the type code in the sample's name, while the later ones pick single samples and check exact
 * values. The tsunami parser is built on a virtual clock, because whether a forecast has expired
 * depends on the time of the read.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>

#include "clock/iso_time.h"
#include "services/bulletins/jma/jma_xml_geophysical_parser.h"
#include "services/bulletins/jma/jma_xml_tsunami_parser.h"
#include "support/qt_printers.h"
#include "support/samples/jma_xml_samples.h"
#include "support/virtual_clock.h"

namespace varnek {
namespace {

using testing::jmaXmlSample;

TEST(JmaXmlSamples, EveryOfficialSampleReadsAsItsKind) {
    const QStringList names = testing::jmaXmlSampleNames();
    ASSERT_EQ(names.size(), 186);
    const testing::VirtualClock clock;
    const JmaXmlGeophysicalParser geophysical;
    const JmaXmlTsunamiParser tsunami(clock);
    int reports = 0;
    int alerts = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray text = jmaXmlSample(name);
        const bool tsunamiTelegram = name.contains(u"_VTSE");
        std::optional<JmaXmlReport> report;
        std::optional<TsunamiAlert> alert;
        // Both parsers get each sample, so a telegram of the other kind has to come back empty
        // instead of throwing. A throw ends the test at that sample, which the trace names.
        ASSERT_NO_THROW(report = geophysical.parseReport(text));
        ASSERT_NO_THROW(alert = tsunami.parse(text));
        EXPECT_EQ(report.has_value(), !tsunamiTelegram);
        if (report) {
            ++reports;
            EXPECT_EQ(report->category, JmaXmlReportCategory::earthquake);
        }
        // A VZSE40 sample is read by both parsers, as an earthquake report and as a tsunami alert.
        EXPECT_EQ(alert.has_value(), tsunamiTelegram || name.contains(u"_VZSE40"));
        if (alert) {
            ++alerts;
            EXPECT_EQ(alert->source, QStringLiteral("JMA XML"));
        }
    }
    // Of the 186 samples, 150 are not VTSE, which leaves 36 that are. Adding the VZSE40 samples
    // read twice gives 38 alerts, so there are two of those.
    EXPECT_EQ(reports, 150);
    EXPECT_EQ(alerts, 38);
}

TEST(JmaXmlSamples, HypocentreUpdateKeepsTheDocumentsLineBreaks) {
    const JmaXmlReport report =
        *JmaXmlGeophysicalParser().parseReport(jmaXmlSample(QStringLiteral("32-35_07_09")));
    // The text holds two positions. The second, +3447.1+13829.9-23000/, is in degrees and minutes
    // and would give about 34.785, 138.498 and 23 km, so these values show that the first one is
    // used.
    EXPECT_EQ(report.latitude, 34.8);  // the degree form comes first
    EXPECT_EQ(report.longitude, 138.5);
    EXPECT_EQ(report.depthKm, 20.0);
    EXPECT_EQ(report.magnitude, 6.5);
    EXPECT_EQ(report.eventId, QStringLiteral("20090811050711"));
    EXPECT_EQ(report.serial, 0);
    EXPECT_EQ(report.reportTime, QStringLiteral("2009-08-11T08:55:00+09:00"));
    // The newlines and tabs between the parts belong to the expected fact; changing the whitespace
    // in this literal breaks the match.
    EXPECT_TRUE(report.facts.contains(QStringLiteral(
        "Hypocenter: "
        "駿河湾\n\t\t\t\t485\n\t\t\t\t+34.8+138.5-20000/\n\t\t\t\t+3447.1+13829.9-23000/")))
        << report.facts.join(u'|').toStdString();
    EXPECT_EQ(report.comments, QStringList());  // its comment has no Text
}

TEST(JmaXmlSamples, ReadsForeignHypocentresAndLargeIntensityReports) {
    const JmaXmlGeophysicalParser parser;
    const JmaXmlReport chile = *parser.parseReport(jmaXmlSample(QStringLiteral("32-39_05_04")));
    EXPECT_EQ(chile.latitude, -36.1);
    EXPECT_EQ(chile.longitude, -72.6);
    EXPECT_EQ(chile.depthKm, std::nullopt);

    const JmaXmlReport tohoku = *parser.parseReport(jmaXmlSample(QStringLiteral("32-39_11_05")));
    EXPECT_EQ(tohoku.stations.size(), 2400);
    EXPECT_EQ(tohoku.maxIntensity, QStringLiteral("7"));
    ASSERT_TRUE(tohoku.magnitude.has_value());
    // A magnitude that is present but not a number stays NaN, unlike the Chilean depth above,
    // which is absent. NaN never equals itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(*tohoku.magnitude));
}

TEST(JmaXmlSamples, WithdrawnHypocentreReportStillReads) {
    const std::optional<JmaXmlReport> report =
        JmaXmlGeophysicalParser().parseReport(jmaXmlSample(QStringLiteral("32-35_06_02")));
    ASSERT_TRUE(report.has_value());
    // A withdrawal is still returned as a report; the info type is what tells it from a live one.
    EXPECT_EQ(report->infoType, QStringLiteral("取消"));
    EXPECT_EQ(report->category, JmaXmlReportCategory::earthquake);
}

TEST(JmaXmlSamples, MajorWarningOfMarch2011) {
    const testing::VirtualClock clock;
    const TsunamiAlert alert =
        *JmaXmlTsunamiParser(clock).parse(jmaXmlSample(QStringLiteral("32-39_11_02")));
    EXPECT_EQ(alert.level, QStringLiteral("大津波警報"));
    EXPECT_EQ(alert.headline, QStringLiteral("大津波警報"));
    EXPECT_EQ(alert.areas.size(), 43);
    EXPECT_EQ(alert.regions.size(), 23);
    ASSERT_FALSE(alert.regions.isEmpty());
    EXPECT_EQ(alert.regions.front(), QStringLiteral("岩手県 · MajorWarning"));
    EXPECT_EQ(alert.issueTime, QStringLiteral("2011-03-11 14:49:00"));
    EXPECT_FALSE(alert.cancelled);
    EXPECT_FALSE(alert.drill);
}

TEST(JmaXmlSamples, CancellationsAndExpiry) {
    testing::VirtualClock clock;
    // The same parser is used to the end of the test, so it has to follow the clock as the test
    // moves it.
    const JmaXmlTsunamiParser parser(clock);
    const TsunamiAlert withdrawn = *parser.parse(jmaXmlSample(QStringLiteral("38-39_03_01")));
    EXPECT_TRUE(withdrawn.cancelled);
    EXPECT_EQ(withdrawn.headline, QStringLiteral("津波情報（解除）"));
    EXPECT_EQ(withdrawn.regions, QStringList());

    QByteArray lifted = jmaXmlSample(QStringLiteral("32-39_11_13"));
    const TsunamiAlert all = *parser.parse(lifted);
    EXPECT_TRUE(all.cancelled);
    EXPECT_EQ(all.headline, QStringLiteral("津波予報（解除）"));
    EXPECT_EQ(all.regions.size(), 66);
    // Collects the area names in order of first appearance. For a cancelled alert the regions must
    // be that list, with repeats dropped and no grade after the name.
    QStringList names;
    for (const TsunamiAreaInfo& area : all.areas) {
        if (!names.contains(area.name)) {
            names.append(area.name);
        }
    }
    EXPECT_EQ(all.regions, names);

    // Without the headline that lifts the warnings, only the valid time ends it.
    const QRegularExpression headlineText(QStringLiteral("<Headline>\\s*<Text>[^<]*</Text>"));
    // Cuts out the Text element but puts the opening Headline tag back, so that the XML stays well
    // formed.
    const QString text =
        QString::fromUtf8(lifted).replace(headlineText, QStringLiteral("<Headline>"));
    const QRegularExpressionMatch valid =
        QRegularExpression(QStringLiteral("<ValidDateTime>([^<]+)</ValidDateTime>")).match(text);
    ASSERT_TRUE(valid.hasMatch());
    // The limit itself still counts as valid: at exactly the valid time the forecast stands, and
    // one second later it is cancelled.
    clock.setWallMs(*iso_time::parse(valid.captured(1)));
    const TsunamiAlert atValidTime = *parser.parse(text.toUtf8());
    EXPECT_FALSE(atValidTime.cancelled);
    clock.setWallMs(clock.nowMs() + 1000);
    const TsunamiAlert afterIt = *parser.parse(text.toUtf8());
    EXPECT_TRUE(afterIt.cancelled);
    // Expiry has its own suffix, which keeps it apart from the lifted headline checked above.
    EXPECT_EQ(afterIt.headline, QStringLiteral("津波予報（已失效）"));
}

TEST(JmaXmlSamples, OffshoreObservationsAndDrills) {
    const testing::VirtualClock clock;
    const JmaXmlTsunamiParser parser(clock);
    const TsunamiAlert offshore = *parser.parse(jmaXmlSample(QStringLiteral("61_11_01")));
    QList<TsunamiStationInfo> bySensor;
    for (const TsunamiStationInfo& station : offshore.stations) {
        // Both conditions are needed, since a station can be offshore without naming a sensor.
        if (station.offshore && !station.sensor.isEmpty()) {
            bySensor.append(station);
        }
    }
    ASSERT_EQ(bySensor.size(), 3);
    EXPECT_EQ(bySensor[0].areaCode, QStringLiteral("210"));
    EXPECT_EQ(bySensor[0].arrivalTime, QStringLiteral("2011-03-11 14:50:00"));

    EXPECT_TRUE(parser.parse(jmaXmlSample(QStringLiteral("32-39_12_02")))->drill);
    EXPECT_FALSE(parser.parse(jmaXmlSample(QStringLiteral("32-39_11_02")))->drill);
}

}  // namespace
}  // namespace varnek
