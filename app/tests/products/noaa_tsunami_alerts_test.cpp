/*
 * Checks how a parsed NOAA tsunami message is turned into the general TsunamiAlert with its areas,
 * stations and texts. Small builders supply a plausible message, and each test changes just the
 * fields it is about. The conversion takes its wording from a NoaaStr and its zone names from a
 * function passed in, so the tests control both.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "products/noaa_tsunami_alerts.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

using noaa_tsunami_alerts::noaaMessageToAlert;

const NoaaStr kEnglish{QStringLiteral("en")};

// A zone lookup that knows no names, for tests in which zone names play no part.
QString noZoneNames(const QString&) {
    return QString();
}

QDateTime utc(int hour, int minute) {
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute), QTimeZone::utc());
}

// The start name is empty unless given, so a segment built with zones alone has to get its label
// from those zones.
NoaaSegment segment(NoaaLevel level, qint64 id, QStringList zones, QString start = QString()) {
    NoaaSegment s;
    s.level = level;
    s.id = id;
    s.zones = std::move(zones);
    s.startName = std::move(start);
    return s;
}

// A complete message without segments, countries or sites. Converted as it is, it has nothing to
// build areas from, which brings out the fallback to a single area.
NoaaTsunamiMessage message(NoaaLevel level) {
    NoaaTsunamiMessage m;
    m.center = NoaaCenter::ntwc;
    m.product = QStringLiteral("TSUAK1");
    m.eventId = QStringLiteral("e7");
    m.bulletin = 3;
    m.issuedAt = utc(7, 3);
    m.level = level;
    m.location = QStringLiteral("Near Kodiak");
    m.headline = QStringLiteral("Tsunami warning for Alaska");
    return m;
}

// An area without a grade shows up as an empty text, so the list stays as long as the area list
// and a missing grade cannot go unnoticed.
QStringList grades(const TsunamiAlert& alert) {
    QStringList all;
    for (const TsunamiAreaInfo& area : alert.areas) {
        all << area.grade.value_or(QString());
    }
    return all;
}

TEST(NoaaMessageToAlert, CancelledMessagesFallBackToOneCancelledArea) {
    // With no segments to convert, the message yields one area that carries its headline as the
    // name and the cancelled grade, whatever the message's own level.
    NoaaTsunamiMessage cancelled = message(NoaaLevel::information);
    cancelled.cancelled = true;
    const TsunamiAlert alert = noaaMessageToAlert(cancelled, kEnglish, &noZoneNames);
    EXPECT_EQ(alert.level, QStringLiteral("Cancelled"));
    EXPECT_EQ(alert.headline, QStringLiteral("Cancelled · Near Kodiak"));
    EXPECT_EQ(grades(alert), QStringList{"NoaaCancelled"});
    EXPECT_EQ(alert.areas.front().name, cancelled.headline);

    NoaaTsunamiMessage lifted = message(NoaaLevel::warning);
    lifted.cancelled = true;
    lifted.segments = {segment(NoaaLevel::advisory, 1, {}, QStringLiteral("Sitka"))};
    EXPECT_EQ(grades(noaaMessageToAlert(lifted, kEnglish, &noZoneNames)),
              QStringList{"NoaaAdvisory"})
        << "alert segments of a cancelled warning keep their own levels";
}

TEST(NoaaMessageToAlert, SegmentsAreasCountriesAndTheirFallback) {
    NoaaTsunamiMessage informationOnly = message(NoaaLevel::warning);
    // A segment at information level makes no area. The list would be empty, so one area is made
    // from the headline and the message's own level, here a warning.
    informationOnly.segments = {segment(NoaaLevel::information, 1, {QStringLiteral("AKZ155")})};
    const TsunamiAlert fallback = noaaMessageToAlert(informationOnly, kEnglish, &noZoneNames);
    ASSERT_EQ(fallback.areas.size(), 1);
    EXPECT_EQ(fallback.areas.front().name, informationOnly.headline);
    EXPECT_EQ(grades(fallback), QStringList{"NoaaWarning"});

    NoaaTsunamiMessage threat = message(NoaaLevel::threat);
    threat.countries = {QStringLiteral("CHILE"), QStringLiteral("PERU")};
    // Paragraphs are split at lines that are empty or hold only spaces, and each is trimmed. The
    // single line break inside the second paragraph stays.
    threat.text = QStringLiteral("  First paragraph.\n   \nSecond\nparagraph.  ");
    const TsunamiAlert international = noaaMessageToAlert(threat, kEnglish, &noZoneNames);
    EXPECT_EQ(international.regions, QStringList({"CHILE · NoaaThreat", "PERU · NoaaThreat"}));
    EXPECT_EQ(international.comments, QStringList({kEnglish.internationalNote(), "First paragraph.",
                                                   "Second\nparagraph."}));
    // Text made of white space alone adds no empty comment; only the international note remains.
    threat.text = QStringLiteral(" \n\t ");
    EXPECT_EQ(noaaMessageToAlert(threat, kEnglish, &noZoneNames).comments,
              QStringList{kEnglish.internationalNote()});
}

TEST(NoaaMessageToAlert, ArrivalsAndLabelsOfSegments) {
    NoaaTsunamiMessage m = message(NoaaLevel::warning);
    // The first segment has id 0, as does the site named unsegmented below. The shared 0 must not
    // count as a match, so its area gets no arrival time.
    m.segments = {segment(NoaaLevel::warning, 0, {QStringLiteral("AKZ155")}, QStringLiteral("A")),
                  segment(NoaaLevel::warning, 2,
                          {QStringLiteral("AKZ1"), QStringLiteral("AKZ2"), QStringLiteral("WAZ3"),
                           QStringLiteral("ORZ4")})};
    NoaaSite late;
    late.segmentId = 2;
    late.eta = utc(8, 30);
    NoaaSite early = late;
    early.eta = utc(8, 5);
    NoaaSite unsegmented;
    unsegmented.segmentId = 0;
    unsegmented.eta = utc(7, 40);
    // The later site comes first on purpose: the area has to show the earliest arrival, 08:05, and
    // not the first one listed.
    m.forecastSites = {late, early, unsegmented};
    const auto fourNames = [](const QString& zone) { return QStringLiteral("Zone ") + zone; };

    const TsunamiAlert alert = noaaMessageToAlert(m, kEnglish, fourNames);
    ASSERT_EQ(alert.areas.size(), 2);
    EXPECT_EQ(alert.areas[0].arrivalTime, QString()) << "segment id 0 has no arrival";
    EXPECT_EQ(alert.areas[1].arrivalTime, QStringLiteral("2024-03-05 08:05"));
    // The two AKZ zones share a state, so four zones give three names, in the order in which the
    // states first appear.
    EXPECT_EQ(alert.areas[1].name, QStringLiteral("Alaska · Washington · Oregon"))
        << "four zone names fall through to the states";
    EXPECT_EQ(alert.areas[1].arrivalCondition, kEnglish.zoneCount(4));

    // Two zone names are few enough to be written out, so the label joins them and does not fall
    // back to the state.
    m.segments = {segment(NoaaLevel::watch, 1, {QStringLiteral("AKZ1"), QStringLiteral("AKZ2")})};
    EXPECT_EQ(noaaMessageToAlert(m, kEnglish, fourNames).areas.front().name,
              QStringLiteral("Zone AKZ1 · Zone AKZ2"));
}

TEST(NoaaMessageToAlert, SitesObservationsAndTheAlertsOwnFields) {
    NoaaTsunamiMessage m = message(NoaaLevel::advisory);
    m.magnitude = 7.84;
    m.magnitudeType = QStringLiteral("Mwp");
    NoaaSite high;
    high.name = QStringLiteral("Kodiak");
    high.region = QStringLiteral("Alaska");
    high.eta = utc(9, 0);
    // Heights are shown with at most one decimal and without a trailing zero: 10.0 becomes "10 ft"
    // and 9.94 becomes "9.9 ft".
    high.predictedMaxFeet = 10.0;
    NoaaSite low = high;
    // Without a time, the site's own wording is passed on unchanged as its arrival.
    low.eta.reset();
    low.etaText = QStringLiteral("Past");
    low.predictedMaxFeet = 9.94;
    NoaaSite dart;
    dart.name = QStringLiteral("DART 46402");
    dart.isDart = true;
    dart.observedMaxFeet = 0.3;
    dart.observedAt = utc(7, 30);
    m.forecastSites = {high, low};
    m.observations = {dart};

    const TsunamiAlert alert = noaaMessageToAlert(m, kEnglish, &noZoneNames);
    // Stations are the forecast sites in their order, followed by the observations, so the DART
    // buoy has index 2.
    ASSERT_EQ(alert.stations.size(), 3);
    EXPECT_EQ(alert.stations[0].maxHeightText, QStringLiteral("10 ft"));
    EXPECT_EQ(alert.stations[0].arrivalTime, QStringLiteral("2024-03-05 09:00 UTC"));
    EXPECT_EQ(alert.stations[1].maxHeightText, QStringLiteral("9.9 ft"));
    EXPECT_EQ(alert.stations[1].arrivalTime, QStringLiteral("Past"));
    EXPECT_EQ(alert.stations[2].sensor, QStringLiteral("DART"));
    EXPECT_TRUE(alert.stations[2].offshore);
    // For an observed site, the time of observation becomes the time of the maximum height.
    // Station times end in "UTC", unlike the arrival times of areas.
    EXPECT_EQ(alert.stations[2].maxHeightTime, QStringLiteral("2024-03-05 07:30 UTC"));

    // The id is prefixed with a code for the issuing center, here PAAQ for ntwc, ahead of the
    // message's own "e7".
    EXPECT_EQ(alert.eventId, QStringLiteral("PAAQ-e7"));
    EXPECT_EQ(alert.issueTime, QStringLiteral("2024-03-05T07:03:00.000Z"));
    EXPECT_EQ(alert.source, QStringLiteral("NOAA NTWC"));
    // The magnitude is rounded to one decimal, 7.84 to 7.8, and followed by its type.
    EXPECT_EQ(alert.magnitude, QStringLiteral("M7.8 Mwp"));
    EXPECT_EQ(alert.serial, 3);
    EXPECT_EQ(alert.kind, QStringLiteral("TSUAK1"));
    EXPECT_EQ(alert.editorialOffice, kEnglish.centerName(NoaaCenter::ntwc));
    EXPECT_FALSE(alert.drill);
}

}  // namespace
}  // namespace varnek
