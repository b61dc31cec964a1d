/*
 * Pins down, through tables of cases, how long an earthquake warning stays active and which of two
 * reports about one event is preferred. A magnitude gives a survive time; hideAt combines it with
 * the source, the final report and a cancellation into a moment to hide, and isActive compares a
 * given time with that moment. The times are built from one fixed origin, so the expected values
 * can be read as offsets from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "clock/iso_time.h"
#include "models/earthquake_event.h"
#include "services/aggregation/aggregation_service.h"
#include "services/aggregation/eew_lifetime.h"

namespace varnek {
namespace {

constexpr qint64 kOrigin = 1'700'000'000'000;
constexpr qint64 kSecond = 1'000;

// The report time lies 5 s after the origin, so a result shows which of the two times it was
// counted from.
EarthquakeEvent warning(double magnitude, const char* source) {
    EarthquakeEvent event;
    event.id = QStringLiteral("EV1");
    event.originTime = iso_time::format(kOrigin);
    event.reportTime = iso_time::format(kOrigin + 5 * kSecond);
    event.magnitude = magnitude;
    event.source = QString::fromUtf8(source);
    event.isEew = true;
    return event;
}

TEST(EewLifetime, SurviveTimeGrowsWithMagnitude) {
    struct Case {
        double magnitude;
        qint64 ms;
    };
    // The ordinary rows fit 130 s plus 15 s per magnitude, rounded to the nearest millisecond: 6.0
    // gives 130,000 + 90,000 = 220,000. Zero, negative and non-finite magnitudes get a flat 240 s,
    // where the formula would give 130 s for zero. The huge magnitude is clamped, since its
    // product would not fit a qint64.
    const Case cases[] = {
        {5.0, 205'000},
        {6.0, 220'000},
        {7.0, 235'000},
        {8.0, 250'000},
        {0.0, 240'000},
        {-1.0, 240'000},
        {std::nan(""), 240'000},
        {std::numeric_limits<double>::infinity(), 240'000},
        {1.00003, 145'000},  // 145,000.45
        {1.00004, 145'001},  // 145,000.6
        {1e300, 1'000'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magnitude);
        EXPECT_EQ(EewLifetime::surviveOf(c.magnitude), c.ms);
    }
}

TEST(EewLifetime, HideTimesFollowSourceFinalReportAndCancellation) {
    const EarthquakeEvent other = warning(6.0, "CWA EEW");
    const EarthquakeEvent jma = warning(6.0, "JMA");
    EarthquakeEvent cancelled = other;
    cancelled.cancelled = true;
    EarthquakeEvent noTimes = other;
    // Neither text parses, so there is no start to count from and hideAt has to return nothing.
    noTimes.originTime = QStringLiteral("soon");
    noTimes.reportTime = QString();
    EarthquakeEvent reportOnly = other;
    // With the origin unreadable, the count starts at the report time: 5 + 220 = 225 s after the
    // origin.
    reportOnly.originTime = QStringLiteral("?");
    const qint64 now = kOrigin + 100 * kSecond;
    struct Case {
        const char* name;
        // A reference is enough even for the row that builds its event in place: brace
        // initialisation extends that temporary's life to that of the array.
        const EarthquakeEvent& event;
        std::optional<qint64> cancelAt;
        std::optional<qint64> finalAt;
        std::optional<qint64> firstSeen;
        std::optional<qint64> hideAfterOrigin;
    };
    // A JMA or Trem-RTS warning without a final report runs to the 330 s cap. A final report keeps
    // the warning for 15 s more but does not cut the survive time: at 60 s the sum is 75 s, so 220
    // s stands, and at 320 s the sum of 335 s is capped at 330 s. A cancellation leaves 10 s,
    // counted from the cancel time, else from the first-seen time, else from now.
    const Case cases[] = {
        {"M6 without final reports", other, {}, {}, {}, 220 * kSecond},
        {"JMA waits for its final report", jma, {}, {}, {}, 330 * kSecond},
        {"Trem waits too", warning(6.0, "Trem-RTS"), {}, {}, {}, 330 * kSecond},
        {"JMA final report at 300 s", jma, {}, kOrigin + 300 * kSecond, {}, 315 * kSecond},
        {"JMA final report at 60 s", jma, {}, kOrigin + 60 * kSecond, {}, 220 * kSecond},
        {"final report at the survive time", other, {}, kOrigin + 220 * kSecond, {}, 235 * kSecond},
        {"final report close to the cap", jma, {}, kOrigin + 320 * kSecond, {}, 330 * kSecond},
        {"cancelled at 100 s", cancelled, kOrigin + 100 * kSecond, {}, {}, 110 * kSecond},
        {"cancelled at 325 s", cancelled, kOrigin + 325 * kSecond, {}, {}, 330 * kSecond},
        {"cancelled, first seen at 50 s", cancelled, {}, {}, kOrigin + 50 * kSecond, 60 * kSecond},
        {"cancelled, nothing recorded", cancelled, {}, {}, {}, 110 * kSecond},
        {"origin from the report time", reportOnly, {}, {}, {}, 225 * kSecond},
        {"no time at all", noTimes, {}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<qint64> hide =
            EewLifetime::hideAt(c.cancelAt, c.event, c.finalAt, now, c.firstSeen);
        EXPECT_EQ(hide ? std::optional(*hide - kOrigin) : std::nullopt, c.hideAfterOrigin);
        // Without a cancel or first-seen time the hide time moves with now.
        const bool movesWithNow = c.event.cancelled && !c.cancelAt && !c.firstSeen;
        // The hide time itself is already inactive: the plain M6 warning is active 219,999 ms
        // after its origin and gone at 220,000.
        if (c.hideAfterOrigin && !movesWithNow) {
            const qint64 hideAt = kOrigin + *c.hideAfterOrigin;
            EXPECT_TRUE(
                EewLifetime::isActive(c.cancelAt, c.event, c.finalAt, hideAt - 1, c.firstSeen));
            EXPECT_FALSE(
                EewLifetime::isActive(c.cancelAt, c.event, c.finalAt, hideAt, c.firstSeen));
        } else if (!c.hideAfterOrigin) {
            EXPECT_FALSE(EewLifetime::isActive(c.cancelAt, c.event, c.finalAt, now, c.firstSeen));
        }
    }
}

TEST(PreferReport, CancellationThenNumberThenReportTime) {
    const auto report = [](qint64 number, bool cancelled, const char* reportTime) {
        EarthquakeEvent event;
        event.id = QStringLiteral("EV1");
        event.reportNum = number;
        event.cancelled = cancelled;
        event.reportTime = QString::fromUtf8(reportTime);
        return event;
    };
    const char* t1 = "2024-01-01T00:00:01.000Z";
    const char* t2 = "2024-01-01T00:00:02.000Z";
    struct Case {
        const char* name;
        EarthquakeEvent a;
        EarthquakeEvent b;
        bool aWins;
    };
    // Report time matters only when cancellation and number are equal. Equal times favour a, but
    // two unreadable times favour b, so the order of the arguments decides such ties and callers
    // depend on it.
    const Case cases[] = {
        {"higher number", report(3, false, t1), report(2, false, t2), true},
        {"lower number", report(2, false, t2), report(3, false, t1), false},
        {"cancelled lower number", report(2, true, t1), report(3, false, t2), true},
        {"uncancelled against a cancellation", report(3, false, t2), report(2, true, t1), false},
        {"both cancelled: number", report(2, true, t2), report(3, true, t1), false},
        {"same number, later time", report(2, false, t2), report(2, false, t1), true},
        {"same number, earlier time", report(2, false, t1), report(2, false, t2), false},
        {"same number, same time", report(2, false, t1), report(2, false, t1), true},
        {"only a parses", report(2, false, t1), report(2, false, "later"), true},
        {"only b parses", report(2, false, ""), report(2, false, t1), false},
        {"neither parses", report(2, false, "x"), report(2, false, "y"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AggregationService::preferReport(c.a, c.b), c.aWins);
    }
}

}  // namespace
}  // namespace varnek
