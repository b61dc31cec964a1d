/*
 * Checks the arithmetic behind the countdown card without building a widget. The first group
 * covers WaveArrival::estimate, which turns a home point, an origin time, a depth and an epicentre
 * into a distance, travel times and arrival instants, or into nothing when the epicentre is
 * invalid. The second covers the wave_countdown functions that pick the event to count down and
 * turn remaining time, magnitude, clock time and local intensity into display values. Remaining
 * times are signed microseconds, while arrivals are whole milliseconds, and several cases test the
 * seam between the two.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <limits>

#include "models/earthquake_event.h"
#include "seismology/jma_intensity.h"
#include "seismology/travel_time.h"
#include "support/local_time_zone.h"
#include "support/qt_printers.h"
#include "support/samples/bare_travel_state.h"
#include "ui/cards/wave_arrival.h"
#include "ui/cards/wave_countdown.h"
#include "ui/cards/wave_countdown_texts.h"

namespace varnek::wave_arrival_test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const EpochMs kOrigin{milliseconds(1'700'000'000'000)};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(WaveArrival, FlatEarthDistanceUsesTheTwoDegreeLengths) {
    testing::BareTravelState bare;
    // Home comes first as a point, then origin and depth, then the epicentre as separate latitude
    // and longitude. One degree due north gives 110.574 km.
    const auto north = WaveArrival::estimate({30, 120}, kOrigin, 10, 31, 120);
    ASSERT_TRUE(north);
    EXPECT_NEAR(north->distanceKm, 110.574, 1e-9);
    // Along a parallel the degree shrinks with the cosine of the mean latitude.
    const auto east = WaveArrival::estimate({60, 20}, kOrigin, 10, 60, 21);
    ASSERT_TRUE(east);
    // A degree of longitude is 111.32 km at the equator, and cos 60° is 0.5, so one degree here is
    // 55.66 km.
    EXPECT_NEAR(east->distanceKm, 55.66, 1e-9);
}

TEST(WaveArrival, ArrivalsAreTheOriginPlusTheTravelTimeInWholeMilliseconds) {
    testing::BareTravelState bare;
    const LatLng home{35.68, 139.76};
    const auto arrival = WaveArrival::estimate(home, kOrigin, 30, 36.5, 140.2);
    ASSERT_TRUE(arrival);
    // The travel-time function is chosen by the epicentre, and its last argument selects the S
    // wave. Feeding it the distance from the estimate checks how the parts are joined, not whether
    // the travel times themselves are right.
    const auto travel = travel_time::travelTimeFor(36.5, 140.2);
    EXPECT_DOUBLE_EQ(arrival->pTravelS, travel(30, arrival->distanceKm, false));
    EXPECT_DOUBLE_EQ(arrival->sTravelS, travel(30, arrival->distanceKm, true));
    EXPECT_GT(arrival->sTravelS, arrival->pTravelS);
    // Rounded to the nearest millisecond, not cut off: a travel time of 12.3456 s would add 12'346
    // ms.
    EXPECT_EQ(arrival->pArrival, kOrigin + milliseconds(std::llround(arrival->pTravelS * 1000)));
    EXPECT_EQ(arrival->sArrival, kOrigin + milliseconds(std::llround(arrival->sTravelS * 1000)));
    EXPECT_EQ(arrival->remainingP(EpochUs(arrival->pArrival) - microseconds(1'500)),
              microseconds(1'500));
    // The remainder is not clamped at zero. It turns negative after the arrival and keeps
    // microseconds, although the arrival itself has none.
    EXPECT_EQ(arrival->remainingS(EpochUs(arrival->sArrival) + microseconds(2)), microseconds(-2));
}

TEST(WaveArrival, ADepthNotAboveZeroCountsAsTheSurface) {
    testing::BareTravelState bare;
    const auto surface = WaveArrival::estimate({35, 139}, kOrigin, 0, 35.5, 139.5);
    ASSERT_TRUE(surface);
    // NaN belongs here because any comparison with it is false, so it is not above zero either.
    // Results are compared exactly, since a depth replaced by zero must give the same calculation
    // as zero itself.
    for (const double depth : {-5.0, kNaN, -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(depth);
        const auto arrival = WaveArrival::estimate({35, 139}, kOrigin, depth, 35.5, 139.5);
        ASSERT_TRUE(arrival);
        EXPECT_EQ(arrival->pTravelS, surface->pTravelS);
        EXPECT_EQ(arrival->sArrival, surface->sArrival);
    }
    // Guards the opposite mistake: an estimate that ignored depth altogether would pass the loop
    // above.
    const auto deep = WaveArrival::estimate({35, 139}, kOrigin, 60, 35.5, 139.5);
    ASSERT_TRUE(deep);
    EXPECT_GT(deep->pTravelS, surface->pTravelS);
}

TEST(WaveArrival, AnEpicentreOffTheGlobeHasNoArrival) {
    testing::BareTravelState bare;
    // The first pair fixes the element type, which lets the others be plain braces. Each entry
    // breaks one coordinate: latitude too high, longitude too low, then one that is not finite.
    for (const auto& [lat, lon] : {std::pair{90.5, 0.0},
                                   {0.0, -180.5},
                                   {kNaN, 10.0},
                                   {10.0, std::numeric_limits<double>::infinity()}}) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(lat).arg(lon).toStdString());
        EXPECT_FALSE(WaveArrival::estimate({35, 139}, kOrigin, 10, lat, lon));
    }
    // The limits themselves are valid, so 90 and 180 must still give an arrival.
    EXPECT_TRUE(WaveArrival::estimate({35, 139}, kOrigin, 10, 90, 180));
}

// An event that qualifies for a countdown as long as its position is valid. Tests then spoil one
// property at a time.
EarthquakeEvent warning(const char* id, double lat, double lon) {
    return EarthquakeEvent{.id = QString::fromLatin1(id),
                           .originTime = QStringLiteral("2024-01-01T03:00:00.000Z"),
                           .latitude = lat,
                           .longitude = lon,
                           .depthKm = 10,
                           .magnitude = 6,
                           .source = QStringLiteral("JMA"),
                           .isEew = true};
}

TEST(CountdownEvent, TakesTheFirstEventThatCanBeCountedDown) {
    EarthquakeEvent cancelled = warning("cancelled", 35, 139);
    cancelled.cancelled = true;
    // Both coordinates at zero count as no position. The next event has only its latitude at zero
    // and remains a real place.
    EarthquakeEvent atNullIsland = warning("null-island", 0, 0);
    EarthquakeEvent onEquator = warning("equator", 0, 10);
    EarthquakeEvent report = warning("report", 35, 139);
    report.isEew = false;
    EarthquakeEvent drill = warning("drill", 35, 139);
    drill.isEew = false;
    // This source text makes the event a drill and lets it through although isEew is false. The
    // report above has the same flag but an ordinary source, and is refused.
    drill.source = QStringLiteral("演练");
    EarthquakeEvent noPosition = warning("no-position", kNaN, 139);
    EarthquakeEvent noOrigin = warning("no-origin", 35, 139);
    // Text that does not parse as a time leaves no origin to count from.
    noOrigin.originTime = QStringLiteral("soon");

    struct Case {
        const char* name;
        QList<EarthquakeEvent> events;
        std::optional<QString> chosen;
    };
    const Case cases[] = {
        {"cancelled first", {cancelled, warning("valid", 35, 139)}, "valid"},
        {"0,0 skipped, 0,10 taken", {atNullIsland, onEquator}, "equator"},
        {"a drill that is no early warning", {drill}, "drill"},
        {"a report that is no early warning", {report}, std::nullopt},
        {"no position, no origin", {noPosition, noOrigin}, std::nullopt},
        {"nothing active", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EarthquakeEvent> chosen = wave_countdown::countdownEvent(c.events);
        // Has to stop the test on a mismatch, because the comparison below dereferences the
        // expected value whenever an event was chosen.
        ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
        if (chosen) {
            EXPECT_EQ(chosen->id, *c.chosen);
        }
    }
}

TEST(CountdownFormat, WholeSecondsRoundUpFromWholeMilliseconds) {
    struct Case {
        microseconds remaining;
        qint64 seconds;
        bool arrived;
    };
    // The remainder is first cut to whole milliseconds and then rounded up to seconds. So
    // 1'000'999 µs becomes 1'000 ms and 1 s, while 1'001'000 µs becomes 1'001 ms and 2 s. Under
    // one millisecond the count is already 0, yet the wave has not arrived until the remainder
    // reaches zero. Negative remainders stay at 0.
    const Case cases[] = {
        {microseconds(1'200'000), 2, false}, {microseconds(1'000'000), 1, false},
        {microseconds(1'000'999), 1, false}, {microseconds(1'001'000), 2, false},
        {microseconds(500), 0, false},       {microseconds(1), 0, false},
        {microseconds(0), 0, true},          {microseconds(-2'500'000), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining.count());
        EXPECT_EQ(wave_countdown::ceilSeconds(c.remaining), c.seconds);
        EXPECT_EQ(wave_countdown::hasArrived(c.remaining), c.arrived);
    }
}

TEST(CountdownFormat, ProgressCoversTheTravelAndIsFullWithoutOne) {
    // The elapsed share of the travel: 1 - 2.5/10 is 0.75. A remainder longer than the travel
    // would give -1 and is held at 0, and one second past arrival would give 1.1 and is held at 1.
    EXPECT_DOUBLE_EQ(wave_countdown::progress(microseconds(2'500'000), 10.0), 0.75);
    EXPECT_DOUBLE_EQ(wave_countdown::progress(microseconds(20'000'000), 10.0), 0.0);
    EXPECT_DOUBLE_EQ(wave_countdown::progress(microseconds(-1'000'000), 10.0), 1.0);
    // A travel time of zero counts as complete, which avoids dividing by it.
    EXPECT_DOUBLE_EQ(wave_countdown::progress(microseconds(5'000'000), 0.0), 1.0);
}

TEST(CountdownFormat, MagnitudesShowOneDecimalOnlyWhenTheyHaveOne) {
    EXPECT_EQ(wave_countdown::oneDecimal(6.0), QStringLiteral("6"));
    EXPECT_EQ(wave_countdown::oneDecimal(6.27), QStringLiteral("6.3"));
    EXPECT_EQ(wave_countdown::oneDecimal(6.5), QStringLiteral("6.5"));
    // Whether to show a decimal depends on the value before rounding, so 7.96 reads 8.0 while an
    // exact 6.0 reads 6.
    EXPECT_EQ(wave_countdown::oneDecimal(7.96), QStringLiteral("8.0"));
}

TEST(CountdownFormat, ArrivalClocksAreInLocalTime) {
    const EpochMs at{
        milliseconds(QDateTime::fromString(QStringLiteral("2024-01-01T03:04:05Z"), Qt::ISODate)
                         .toMSecsSinceEpoch())};
    {
        // The block ends this zone before the next is installed, so the two never overlap. The
        // instant is the same in both, 03:04:05Z.
        testing::LocalTimeZone tokyo("JST-9");
        EXPECT_EQ(wave_countdown::clockText(at), QStringLiteral("12:04:05"));
    }
    testing::LocalTimeZone utc("UTC0");
    EXPECT_EQ(wave_countdown::clockText(at), QStringLiteral("03:04:05"));
}

TEST(CountdownFormat, LocalIntensityNamesTheSplitClassesInTheLanguage) {
    // Stronger and stronger quakes 14 km from home pass through every split class.
    const LatLng home{35.1, 139.1};
    QStringList seen;
    // Steps of 0.05 are fine enough to land in the narrow split classes. The sum drifts slightly
    // in floating point, but no check relies on hitting an exact magnitude.
    for (double magnitude = 5.0; magnitude <= 8.5; magnitude += 0.05) {
        EarthquakeEvent event = warning("near", 35.0, 139.0);
        event.magnitude = magnitude;
        // The expected class comes from the same depth, points and magnitude as the event. The
        // texts use an amplification of 1.0, which has to agree with this call, where none is
        // given.
        const QString code = jma_intensity::shindoAtPoint(10, 35.0, 139.0, magnitude, 35.1, 139.1);
        const QString zh = wave_countdown::localShindoText(event, home, 1.0, TextLanguage::zh);
        const QString en = wave_countdown::localShindoText(event, home, 1.0, TextLanguage::en);
        const QString ko = wave_countdown::localShindoText(event, home, 1.0, TextLanguage::ko);
        if (code == u"5-") {
            EXPECT_EQ(zh, QStringLiteral("5弱"));
            EXPECT_EQ(en, QStringLiteral("5-lower"));
        } else if (code == u"5+") {
            EXPECT_EQ(zh, QStringLiteral("5强"));
            EXPECT_EQ(ko, QStringLiteral("5강"));
        } else if (code == u"6-") {
            EXPECT_EQ(en, QStringLiteral("6-lower"));
        } else if (code == u"6+") {
            EXPECT_EQ(zh, QStringLiteral("6强"));
            EXPECT_EQ(en, QStringLiteral("6-upper"));
        } else {
            EXPECT_EQ(zh, code);
            EXPECT_EQ(en, code);
        }
        if (!seen.contains(code)) {
            seen.append(code);
        }
    }
    // The branches above check nothing for a class that never occurs. This makes sure the sweep
    // reached both the low and the high end of the split classes.
    EXPECT_TRUE(seen.contains(QStringLiteral("5-")) && seen.contains(QStringLiteral("6+")))
        << seen.join(u' ').toStdString();

    // A stronger site amplification raises the class at home.
    EarthquakeEvent event = warning("near", 35.0, 139.0);
    event.magnitude = 6.0;
    const auto level = [](const QString& code) { return *jma_intensity::shindoToValue(code); };
    // The English text is turned back into a class code first, 5-lower into 5- and 6-upper into
    // 6+, because levels are looked up by code. The comparison is strict, so an amplification of
    // 3.0 must raise the class itself.
    EXPECT_GT(level(wave_countdown::localShindoText(event, {35.3, 139.3}, 3.0, TextLanguage::en)
                        .replace(QStringLiteral("-lower"), QStringLiteral("-"))
                        .replace(QStringLiteral("-upper"), QStringLiteral("+"))),
              level(jma_intensity::shindoAtPoint(10, 35.0, 139.0, 6.0, 35.3, 139.3)));
}

}  // namespace
}  // namespace varnek::wave_arrival_test
