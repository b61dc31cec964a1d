/*
 * Checks how a tsunami region string splits into area and grade, and how a list of alerts decides
 * whether one is active and which earlier report lends its grades to an observation. Two builders
 * make most inputs: graded() sets region strings that carry a grade, observation() sets a station
 * and leaves the regions alone. The list tests combine them and vary event id, issue time, serial,
 * regions and cancellation. previousGradedReport() returns a pointer into the list it was given,
 * so those tests compare addresses and the list has to outlive the result.
 */
#include <gtest/gtest.h>

#include <functional>

#include "hazard/tsunami_gate.h"

namespace varnek {
namespace {

using tsunami_gate::formalTsunamiGradeOf;
using tsunami_gate::hasActiveTsunamiAlert;
using tsunami_gate::hasInheritedTsunamiGrades;
using tsunami_gate::isTsunamiObservationReport;
using tsunami_gate::mappableTsunamiGradeOf;
using tsunami_gate::previousGradedReport;
using tsunami_gate::tsunamiAreaOf;

// The default region carries a formal grade. Passing {} for regions gives an ungraded alert, which
// the tests use for cancellations.
TsunamiAlert graded(QString eventId, QString issueTime, qint64 serial,
                    QStringList regions = {QStringLiteral("岩手県·Warning")}) {
    TsunamiAlert alert;
    alert.source = QStringLiteral("JMA XML");
    alert.eventId = std::move(eventId);
    alert.issueTime = std::move(issueTime);
    alert.serial = serial;
    alert.regions = std::move(regions);
    return alert;
}

// With one station, no regions and no serial set, this counts as an observation report: the
// station stands for the measurement and the absence of a grade keeps it from being a graded
// bulletin.
TsunamiAlert observation(QString eventId, QString issueTime) {
    TsunamiAlert alert;
    alert.source = QStringLiteral("JMA XML");
    alert.eventId = std::move(eventId);
    alert.issueTime = std::move(issueTime);
    alert.stations = {TsunamiStationInfo{.name = QStringLiteral("宮古")}};
    return alert;
}

TEST(TsunamiGate, FormalGradeIsTheLastDottedPart) {
    // Parts are trimmed, so " 岩手県 · MajorWarning " gives "MajorWarning". With several dots the
    // last part decides, hence "Watch" for the third case. "Forecast" is not a formal grade, and a
    // bare "Warning" without a dot is taken as an area, not a grade.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("岩手県·Warning"), QStringLiteral("Warning")},
        {QStringLiteral(" 岩手県 · MajorWarning "), QStringLiteral("MajorWarning")},
        {QStringLiteral("岩手県·Forecast·Watch"), QStringLiteral("Watch")},
        {QStringLiteral("岩手県·Forecast"), QString()},
        {QStringLiteral("岩手県"), QString()},
        {QStringLiteral("Warning"), QString()},
    };
    for (const auto& [region, grade] : cases) {
        SCOPED_TRACE(region.toStdString());
        EXPECT_EQ(formalTsunamiGradeOf(region), grade);
    }
}

TEST(TsunamiGate, MappableGradeAddsForecastAndTheAreaIsBeforeTheFirstDot) {
    struct Case {
        QString region;
        QString area;
        QString mappable;
    };
    // Area and grade come from opposite ends: " 岩手県 ·x· Watch" gives "岩手県" and "Watch", and the
    // middle part is ignored. An unknown last part such as "Slight" yields no grade but leaves the
    // area readable.
    const std::vector<Case> cases{
        {QStringLiteral("福島県·Forecast"), QStringLiteral("福島県"), QStringLiteral("Forecast")},
        {QStringLiteral(" 岩手県 ·x· Watch"), QStringLiteral("岩手県"), QStringLiteral("Watch")},
        {QStringLiteral("岩手県"), QStringLiteral("岩手県"), QString()},
        {QStringLiteral("岩手県·Slight"), QStringLiteral("岩手県"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region.toStdString());
        EXPECT_EQ(tsunamiAreaOf(c.region), c.area);
        EXPECT_EQ(mappableTsunamiGradeOf(c.region), c.mappable);
    }
}

TEST(TsunamiGate, ActiveAlertNeedsALiveLatestReportThatShowsSomething) {
    // This baseline has to be inactive by itself, so that each single change below is what turns
    // the alert on.
    TsunamiAlert quiet;
    quiet.source = QStringLiteral("NMEFC");
    quiet.regions = {QStringLiteral("浙江沿岸")};
    // Spaces only count as no level. The alert already has a region, so a level with text here
    // would activate it, as the last case below shows.
    quiet.level = QStringLiteral("  ");
    quiet.headline = QStringLiteral("海啸信息");
    EXPECT_FALSE(hasActiveTsunamiAlert({quiet}));
    EXPECT_FALSE(hasActiveTsunamiAlert({}));

    const std::vector<std::pair<const char*, std::function<void(TsunamiAlert&)>>> activating{
        {"drill", [](TsunamiAlert& a) { a.drill = true; }},
        {"warning word", [](TsunamiAlert& a) { a.headline = QStringLiteral("津波警報"); }},
        {"mappable grade", [](TsunamiAlert& a) { a.regions = {QStringLiteral("x·Forecast")}; }},
        {"level with regions", [](TsunamiAlert& a) { a.level = QStringLiteral("蓝色"); }},
    };
    for (const auto& [name, change] : activating) {
        SCOPED_TRACE(name);
        // A fresh copy for each case keeps one change from leaking into the next.
        TsunamiAlert alert = quiet;
        change(alert);
        EXPECT_TRUE(hasActiveTsunamiAlert({alert}));
        // Cancellation outweighs all four reasons, the drill flag included.
        alert.cancelled = true;
        EXPECT_FALSE(hasActiveTsunamiAlert({alert}));
    }

    // Only the latest report of an event counts: a later cancellation ends it.
    TsunamiAlert warning = graded(QStringLiteral("E"), QStringLiteral("2024-01-01 07:00:00"), 1);
    // Same event, later time and higher serial, so this report is the newer one by either measure.
    TsunamiAlert cancellation =
        graded(QStringLiteral("E"), QStringLiteral("2024-01-01 08:00:00"), 2, {});
    cancellation.cancelled = true;
    EXPECT_TRUE(hasActiveTsunamiAlert({warning}));
    EXPECT_FALSE(hasActiveTsunamiAlert({warning, cancellation}));
}

TEST(TsunamiGate, InheritedGradesNeedAnObservationWithAPreviousReport) {
    const TsunamiAlert earlier = graded(QStringLiteral("E"), QStringLiteral("07:00"), 1);
    const TsunamiAlert report = observation(QStringLiteral("E"), QStringLiteral("07:30"));
    EXPECT_TRUE(hasInheritedTsunamiGrades({earlier, report}));
    EXPECT_FALSE(hasInheritedTsunamiGrades({earlier}));
    EXPECT_FALSE(hasInheritedTsunamiGrades({report}));
    // The graded report belongs to event F and the observation to E, so there is nothing to
    // inherit although the times would fit.
    EXPECT_FALSE(hasInheritedTsunamiGrades(
        {graded(QStringLiteral("F"), QStringLiteral("07:00"), 1), report}));
}

TEST(TsunamiGate, ObservationReportsAreUngradedJmaBulletinsWithObservations) {
    // No issue time is given: what kind of report it is does not depend on when it was issued.
    TsunamiAlert stations = observation(QStringLiteral("E"), {});
    EXPECT_TRUE(isTsunamiObservationReport(stations));

    TsunamiAlert estimation;
    estimation.source = QStringLiteral("JMA");
    // An area in the "Estimation" section is enough without any station, and the source "JMA" is
    // accepted as well as "JMA XML".
    estimation.areas = {
        TsunamiAreaInfo{.name = QStringLiteral("沖合"), .section = QStringLiteral("Estimation")}};
    EXPECT_TRUE(isTsunamiObservationReport(estimation));

    // This copy and the two after it start from the accepted report and break one condition each:
    // not cancelled, issued by JMA, no formal grade.
    TsunamiAlert cancelled = stations;
    cancelled.cancelled = true;
    EXPECT_FALSE(isTsunamiObservationReport(cancelled));

    TsunamiAlert otherAgency = stations;
    otherAgency.source = QStringLiteral("NMEFC");
    EXPECT_FALSE(isTsunamiObservationReport(otherAgency));

    TsunamiAlert gradedWithStations = stations;
    gradedWithStations.regions = {QStringLiteral("岩手県·Watch")};
    EXPECT_FALSE(isTsunamiObservationReport(gradedWithStations));

    TsunamiAlert forecastOnly;
    forecastOnly.source = QStringLiteral("JMA XML");
    // Areas alone do not make an observation; the section has to be one that reports them, and
    // "Forecast" is not.
    forecastOnly.areas = {TsunamiAreaInfo{.section = QStringLiteral("Forecast")}};
    EXPECT_FALSE(isTsunamiObservationReport(forecastOnly));
}

TEST(TsunamiGate, PreviousReportIsTheLatestGradedOneNotAfterTheObservation) {
    const QString event = QStringLiteral("E1");
    // Seen from the observation at 07:30, index 0 loses by time. Indexes 1 to 3 tie at 07:20,
    // where serial 3 beats serial 2 and index 2 stands before index 3. Index 4 is ten minutes too
    // late, index 5 belongs to another event, and index 6 at 07:25 is newer but has only
    // "Forecast". That leaves index 2.
    const QList<TsunamiAlert> alerts{
        graded(event, QStringLiteral("2024-01-01T07:10:00.000Z"), 1),
        graded(event, QStringLiteral("2024-01-01T07:20:00.000Z"), 2),
        graded(event, QStringLiteral("2024-01-01T07:20:00.000Z"), 3),
        graded(event, QStringLiteral("2024-01-01T07:20:00.000Z"), 3, {QStringLiteral("x·Watch")}),
        graded(event, QStringLiteral("2024-01-01T07:40:00.000Z"), 9),  // after the observation
        graded(QStringLiteral("E2"), QStringLiteral("2024-01-01T07:25:00.000Z"), 9),
        graded(event, QStringLiteral("2024-01-01T07:25:00.000Z"), 9,
               {QStringLiteral("x·Forecast")}),  // grades nothing formally
        observation(event, QStringLiteral("2024-01-01T07:30:00.000Z")),
    };
    // The observation is itself in the list it is matched against and must not be chosen. The list
    // is const, so indexing it does not detach and the addresses stay comparable.
    const TsunamiAlert* previous = previousGradedReport(alerts.back(), alerts);
    // Equal times: the higher serial; equal serials: the first listed.
    ASSERT_EQ(previous, &alerts[2]);
}

TEST(TsunamiGate, CandidateWithoutIssueTimeStaysACandidate) {
    // An empty issue time cannot be shown to lie after the observation, so the report is kept.
    const QList<TsunamiAlert> alerts{
        graded(QStringLiteral("E"), {}, 4),
        observation(QStringLiteral("E"), QStringLiteral("2024-01-01T07:30:00.000Z")),
    };
    EXPECT_EQ(previousGradedReport(alerts[1], alerts), &alerts[0]);
}

TEST(TsunamiGate, NothingIsInheritedWithoutEventOrAfterACancellation) {
    const QString event = QStringLiteral("E");
    QList<TsunamiAlert> alerts{graded(event, QStringLiteral("2024-01-01T07:00:00.000Z"), 1),
                               observation(event, QStringLiteral("2024-01-01T07:30:00.000Z"))};
    // The link has to exist first; otherwise the null results below would prove nothing.
    ASSERT_NE(previousGradedReport(alerts[1], alerts), nullptr);
    // A graded bulletin is no observation report, so it inherits nothing itself.
    EXPECT_EQ(previousGradedReport(alerts[0], alerts), nullptr);

    // An empty event id matches no event, though the list holds a graded report from half an hour
    // earlier.
    TsunamiAlert withoutEvent = observation({}, QStringLiteral("2024-01-01T07:30:00.000Z"));
    EXPECT_EQ(previousGradedReport(withoutEvent, alerts), nullptr);

    // Issued at 08:00, after the 07:30 observation, it still ends the inheritance: the time limit
    // on graded reports does not shield an event from a later cancellation.
    TsunamiAlert cancellation = graded(event, QStringLiteral("2024-01-01T08:00:00.000Z"), 5, {});
    cancellation.cancelled = true;
    // Appending may move the elements, so alerts[1] is looked up again below and no earlier
    // pointer is reused.
    alerts.append(cancellation);
    EXPECT_EQ(previousGradedReport(alerts[1], alerts), nullptr);
}

}  // namespace
}  // namespace varnek
