/*
 * Checks how a list of tsunami bulletins is thinned to the newest reports. Bulletins are grouped
 * by source and event id, warnings and observations of one event form separate series, and one
 * report survives per series unless a cancellation ends the whole event. Helpers build the
 * bulletins, and the headline serves as the identity by which results are compared.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "models/tsunami_series.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

// A bulletin identified in tests by its headline.
TsunamiAlert bulletin(const char* name, const char* eventId, const char* issueTime) {
    TsunamiAlert alert;
    alert.headline = QString::fromUtf8(name);
    alert.eventId = QString::fromUtf8(eventId);
    alert.issueTime = QString::fromUtf8(issueTime);
    alert.source = QStringLiteral("JMA XML");
    alert.level = QString::fromUtf8("津波注意報");
    alert.regions = {QString::fromUtf8("北海道太平洋沿岸東部")};
    return alert;
}

// Takes the alert by value, as the next two helpers do, so calls can be nested without changing
// the argument.
TsunamiAlert withSerial(TsunamiAlert alert, qint64 serial) {
    alert.serial = serial;
    return alert;
}

TsunamiAlert cancellation(TsunamiAlert alert) {
    alert.cancelled = true;
    return alert;
}

TsunamiAlert reportedAt(TsunamiAlert alert, qint64 epochMs) {
    alert.reportedAt = QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc());
    return alert;
}

// An observation-only bulletin: no warning words, no regions.
TsunamiAlert observation(const char* name, const char* eventId, const char* issueTime) {
    TsunamiAlert alert = bulletin(name, eventId, issueTime);
    alert.level = QString::fromUtf8("津波観測");
    alert.regions.clear();
    return alert;
}

QStringList namesOf(const QList<TsunamiAlert>& alerts) {
    QStringList names;
    for (const TsunamiAlert& alert : alerts) {
        names.append(alert.headline);
    }
    return names;
}

// These lie twenty minutes apart; the cancellation test uses 07:20 where it needs a time in
// between.
constexpr const char* kT1 = "2024-01-01T07:10:00.000Z";
constexpr const char* kT2 = "2024-01-01T07:30:00.000Z";

TEST(TsunamiSeries, NewestReportOfAnEventByTimeThenSerialThenCancellationThenReportTime) {
    struct Case {
        const char* what;
        QList<TsunamiAlert> input;
        QStringList latest;
    };
    // Issue times tie after the first row, so the later criteria decide. Row three puts a
    // cancellation with serial 0 against serial 5: if zero took part in the serial test, y would
    // win.
    const Case cases[] = {
        {"later issue time", {bulletin("b", "E", kT2), bulletin("a", "E", kT1)}, {"b"}},
        {"larger serial",
         {withSerial(bulletin("five", "E", kT1), 5), withSerial(bulletin("three", "E", kT1), 3)},
         {"five"}},
        {"serial 0 skips the serial test: the cancellation wins",
         {withSerial(cancellation(bulletin("x", "E", kT1)), 0),
          withSerial(bulletin("y", "E", kT1), 5)},
         {"x"}},
        {"serial 0, no cancellation: the later report time wins",
         {reportedAt(withSerial(bulletin("late", "E", kT1), 5), 2000),
          reportedAt(withSerial(bulletin("early", "E", kT1), 0), 1000)},
         {"late"}},
        {"a report time beats none",
         {bulletin("none", "E", kT1), reportedAt(bulletin("timed", "E", kT1), 1000)},
         {"timed"}},
        {"a full tie keeps the first",
         {bulletin("first", "E", kT1), bulletin("second", "E", kT1)},
         {"first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(namesOf(tsunami_series::latestTsunamiReports(c.input)), c.latest);
    }
}

TEST(TsunamiSeries, CancelledEventKeepsOnlyItsNewestCancellation) {
    const QList<TsunamiAlert> alerts{
        bulletin("warning", "E", kT1),
        observation("observed", "E", kT1),
        cancellation(bulletin("cancel 1", "E", "2024-01-01T07:20:00.000Z")),
        cancellation(bulletin("cancel 2", "E", kT2)),
        bulletin("other event", "F", kT1),
    };
    // cancel 2 at 07:30 beats cancel 1 at 07:20 and also removes the observation, although that
    // belongs to another series. Event F keeps its report, so a cancellation reaches no further
    // than its event.
    EXPECT_EQ(namesOf(tsunami_series::latestTsunamiReports(alerts)),
              (QStringList{"cancel 2", "other event"}));
}

TEST(TsunamiSeries, WarningAndObservationAreSeparateSeriesOfOneEvent) {
    // With an event id of its own, the drill competes with no report of E and has to survive
    // beside its two series.
    TsunamiAlert drill = observation("drill", "G", kT1);
    drill.drill = true;
    const QList<TsunamiAlert> alerts{
        observation("obs 1", "E", kT1),
        bulletin("warn 1", "E", kT1),
        observation("obs 2", "E", kT2),
        bulletin("warn 2", "E", kT2),
        drill,  // a drill counts as a warning report
    };
    EXPECT_EQ(namesOf(tsunami_series::latestTsunamiReports(alerts)),
              (QStringList{"obs 2", "warn 2", "drill"}));
}

TEST(TsunamiSeries, BulletinsWithoutEventIdAllSurvive) {
    TsunamiAlert nmefc = bulletin("nmefc", "", kT1);
    nmefc.source = QStringLiteral("NMEFC");
    // Without an event id nothing shows that two bulletins belong together, so a and b, equal in
    // time and source, must not be merged, nor may the later c displace them.
    const QList<TsunamiAlert> alerts{
        bulletin("a", "", kT1),
        bulletin("b", "", kT1),
        bulletin("c", "", kT2),
        bulletin("d", "D", kT1),
        nmefc,
    };
    EXPECT_EQ(namesOf(tsunami_series::latestTsunamiReports(alerts)),
              (QStringList{"a", "b", "c", "d", "nmefc"}));
    EXPECT_TRUE(tsunami_series::latestTsunamiReports({}).isEmpty());
}

TEST(TsunamiSeries, SameEventIdFromTwoSourcesAreTwoEvents) {
    TsunamiAlert other = bulletin("other source", "E", kT1);
    other.source = QStringLiteral("NOAA PTWC");
    // The cancellation is later than the other report and would remove it if the event id alone
    // formed the key.
    const QList<TsunamiAlert> alerts{cancellation(bulletin("jma cancel", "E", kT2)), other};
    EXPECT_EQ(namesOf(tsunami_series::latestTsunamiReports(alerts)),
              (QStringList{"jma cancel", "other source"}));
}

}  // namespace
}  // namespace varnek
