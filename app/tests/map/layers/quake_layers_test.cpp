/*
 * Checks how far an earthquake's P and S fronts have travelled at a given moment, the map boxes
 * built around those fronts, and the distance out to which shaking is felt. Events come from
 * quake() with a shared origin time, and `now` is set some milliseconds from that origin. Expected
 * boxes are worked out from 111,320 m per degree and a margin factor, 1.2 for pWaveBounds and 1.16
 * for quakeViewBounds. The core pointer stays null until installFakeCore() runs, so what comes
 * before that call in a case is answered without a native core.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <cmath>
#include <limits>

#include "clock/iso_time.h"
#include "geo_names/wgs84_geodesic.h"
#include "map/layers/quake_layers.h"
#include "models/earthquake_event.h"
#include "native/native_core.h"
#include "seismology/jma_intensity.h"
#include "seismology/travel_time.h"
#include "support/samples/shipped_travel_table.h"

namespace varnek {
namespace {

using namespace quake_layers;

// A whole number of seconds, so turning it into event text loses nothing even if the text holds no
// milliseconds. The exact radius comparisons depend on that.
constexpr qint64 kOriginMs = 1'700'000'000'000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The origin goes in as text, so the code under test has to parse it back. Cases that need a
// cancelled, assumed or unparsed event change the returned copy.
EarthquakeEvent quake(double latitude, double longitude, double depthKm = 10,
                      double magnitude = 6.0) {
    EarthquakeEvent event;
    event.id = QStringLiteral("q");
    event.originTime = iso_time::format(kOriginMs);
    event.latitude = latitude;
    event.longitude = longitude;
    event.depthKm = depthKm;
    event.magnitude = magnitude;
    return event;
}

// The JMA table is in place for every case; the native core only where a case
// opens the test library.
class WaveFronts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing::installShippedJmaTable()); }

    // The first argument names no library on purpose, so a core that opens must have come from the
    // second path, beside the test executable.
    void installFakeCore() {
        const QString fake = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("varnek_core_fake"));
        core = NativeCore::open(QStringLiteral("no_such_core_library"), fake);
        ASSERT_NE(core, nullptr);
    }

    // Null stands for "no core". Each case gets its own fixture, so a core opened in one doesn't
    // reach the next.
    std::unique_ptr<NativeCore> core;
};

TEST_F(WaveFronts, RadiusComesFromTheTableThenTheCoreThenFixedSpeeds) {
    const qint64 now = kOriginMs + 30'000;
    const EarthquakeEvent tokyo = quake(35.7, 139.7, 40);
    const EarthquakeEvent sumatra = quake(0, 100, 40);
    for (const bool sWave : {false, true}) {
        SCOPED_TRACE(sWave);
        // The table takes elapsed seconds (30), while `now` counts milliseconds. Dereferencing the
        // result relies on the table that SetUp() installed.
        const double table = *travel_time::jmaWaveRadiusMeters(sWave, 35.7, 139.7, 40, 30);
        EXPECT_EQ(waveRadiusMeters(tokyo, now, sWave, core.get()), table);
        // The position at 0, 100 isn't served by the table. One km/s is one metre per millisecond,
        // so the speeds multiply the elapsed milliseconds directly: 5.71 · 30,000 = 171,300 m for
        // P and 3.4 · 30,000 = 102,000 m for S.
        EXPECT_DOUBLE_EQ(waveRadiusMeters(sumatra, now, sWave, core.get()),
                         (sWave ? 3.4 : 5.71) * 30'000);
    }
    // No depth: 10 km.
    EXPECT_EQ(waveRadiusMeters(quake(35.7, 139.7, kNaN), now, false, core.get()),
              *travel_time::jmaWaveRadiusMeters(false, 35.7, 139.7, 10, 30));
    // Past the table's reach inside Japan the fixed speed takes over.
    EXPECT_DOUBLE_EQ(waveRadiusMeters(tokyo, kOriginMs + 600'000, false, core.get()),
                     5.71 * 600'000);

    // With a core present the table still comes first for Tokyo at 30 s. The core's 7.0 replaces
    // only the fixed speeds, giving 210,000 m outside the table's area and 4,200,000 m past its
    // reach.
    installFakeCore();
    EXPECT_EQ(waveRadiusMeters(tokyo, now, false, core.get()),
              *travel_time::jmaWaveRadiusMeters(false, 35.7, 139.7, 40, 30));
    EXPECT_DOUBLE_EQ(waveRadiusMeters(sumatra, now, true, core.get()),
                     7.0 * 30'000);  // the core's speed
    EXPECT_DOUBLE_EQ(waveRadiusMeters(tokyo, kOriginMs + 600'000, false, core.get()),
                     7.0 * 600'000);
}

TEST_F(WaveFronts, RadiusIsAtLeastOneMetre) {
    EarthquakeEvent unparsed = quake(0, 100);
    unparsed.originTime = QStringLiteral("yesterday");
    EXPECT_EQ(waveRadiusMeters(unparsed, kOriginMs + 30'000, false, core.get()), 1.0);
    // Before the origin, at it, and with the core answering a negative radius.
    EXPECT_EQ(waveRadiusMeters(quake(0, 100), kOriginMs - 5'000, false, core.get()), 1.0);
    // No time has passed here, so the front has no extent yet and the one metre floor supplies the
    // result.
    EXPECT_EQ(waveRadiusMeters(quake(35.7, 139.7), kOriginMs, true, core.get()), 1.0);
    installFakeCore();
    EXPECT_EQ(waveRadiusMeters(quake(0, 100), kOriginMs - 5'000, false, core.get()), 1.0);
}

TEST_F(WaveFronts, AnUnparsedOriginLeavesTheOtherEventsBounds) {
    const qint64 now = kOriginMs + 60'000;
    const EarthquakeEvent good = quake(10, 100);
    EarthquakeEvent unparsed = good;
    unparsed.originTime = QStringLiteral("not a time");
    unparsed.magnitude = 0;  // no felt area either
    // The unparsed event shares the good one's position, so its one metre box lies inside the good
    // box and the union must stay exactly equal. The bad event goes first here and last below, so
    // neither order may spoil the result.
    EXPECT_EQ(pWaveBounds({unparsed, good}, now, core.get()), pWaveBounds({good}, now, core.get()));
    EXPECT_EQ(quakeViewBounds({good, unparsed}, now, core.get()),
              quakeViewBounds({good}, now, core.get()));
    const auto alone = pWaveBounds({unparsed}, now, core.get());
    ASSERT_TRUE(alone);
    // The floor of 1 m, widened by 1.2, reaches to both sides: 2.4 m, or about 0.0000216 degrees
    // from south to north.
    EXPECT_NEAR(alone->north - alone->south, 2 * 1.2 / 111320, 1e-12);
}

TEST_F(WaveFronts, ViewBoundsCoverFrontAndFeltAreaWithMargin) {
    const qint64 now = kOriginMs + 60'000;
    const EarthquakeEvent event = quake(0, 100, 10, 3.0);
    const double front = 5.71 * 60'000;
    const double felt = intensityRadiusKm(10, 0, 100, 3.0) * 1000;
    // The box takes the wider of the two radii. This guard makes sure the front decides it:
    // 342,600 m is about 3.078 degrees, and with the margin the south edge lies near -3.57.
    ASSERT_GT(front, felt);
    const double dLat = front / 111320;
    const auto box = quakeViewBounds({event}, now, core.get());
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->south, -dLat * 1.16, 1e-9);
    EXPECT_NEAR(box->east, 100 + dLat * 1.16, 1e-9);  // cos(0) = 1

    // Cancelled events and events without a position add nothing.
    EarthquakeEvent cancelled = quake(30, 130);
    cancelled.cancelled = true;
    // A NaN or infinite coordinate that got into the box would spoil its edges, so the comparison
    // with the earlier box is exact.
    EXPECT_EQ(quakeViewBounds({event, cancelled, quake(kNaN, 130), quake(20, kInfinity)}, now,
                              core.get()),
              box);
    EXPECT_FALSE(quakeViewBounds({cancelled}, now, core.get()));
    EXPECT_FALSE(pWaveBounds({}, now, core.get()));
}

TEST_F(WaveFronts, BoundsStayFiniteNearThePoleAndAtTheAntimeridian) {
    const qint64 now = kOriginMs + 120'000;
    const auto polar = quakeViewBounds({quake(89, 0)}, now, core.get());
    ASSERT_TRUE(polar);
    EXPECT_EQ(polar->north, 85);
    const auto polarFront = pWaveBounds({quake(89, 0)}, now, core.get());
    ASSERT_TRUE(polarFront);
    // The cosine of 89 degrees is about 0.017, which would stretch the half-width to some 353
    // degrees. With the floor it is about 30.8, or 36.9 after the margin.
    const double dLon = 5.71 * 120'000 / (0.2 * 111320);  // cosine floored at 0.2
    EXPECT_NEAR(polarFront->east, dLon * 1.2, 1e-9);

    // The two boxes treat the date line differently: the view box is cut at 180, while the front's
    // box runs on past it, to about 186.9 here.
    const EarthquakeEvent dateLine = quake(-20, 179);
    const auto view = quakeViewBounds({dateLine}, now, core.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->east, 180);
    EXPECT_LT(view->west, 179);
    const auto front = pWaveBounds({dateLine}, now, core.get());
    ASSERT_TRUE(front);
    EXPECT_GT(front->east, 180);
}

TEST_F(WaveFronts, AssumedHypocentreAddsOnlyItsFeltRadius) {
    const qint64 now = kOriginMs + 200'000;
    EarthquakeEvent plum = quake(0, 100, 10, 7.0);
    plum.condition = QStringLiteral("仮定震源要素");
    EXPECT_FALSE(pWaveBounds({plum}, now, core.get()));
    const double felt = intensityRadiusKm(10, 0, 100, 7.0) * 1000;
    ASSERT_GT(felt, 0);
    // Together with the guard above, this keeps the two radii apart, so the north edge below shows
    // which one was used.
    ASSERT_LT(felt, 5.71 * 200'000);  // the front would be wider
    const auto box = quakeViewBounds({plum}, now, core.get());
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->north, felt / 111320 * 1.16, 1e-9);
}

TEST(FeltRadius, BisectsToTheLastShakenDistance) {
    EXPECT_EQ(intensityRadiusKm(10, 35, 135, 0), 0);
    EXPECT_EQ(intensityRadiusKm(10, 35, 135, -1), 0);
    EXPECT_EQ(intensityRadiusKm(kNaN, 35, 135, 6), 0);
    EXPECT_EQ(intensityRadiusKm(10, 35, 135, kNaN), 0);
    EXPECT_EQ(intensityRadiusKm(10, 35, 135, 1.0), 0);    // not even felt at the epicentre
    EXPECT_EQ(intensityRadiusKm(10, 35, 135, 12), 3000);  // a fault longer than the search

    // Applies the felt test, intensity 1 or more, to a single site `km` away at bearing 90, so the
    // search result can be checked from both sides.
    const auto shaken = [](double km) {
        const LatLng site = wgs84_geodesic::offset({35, 135}, km * 1000, 90);
        return jma_intensity::parseShindoToNumber(jma_intensity::shindoAtPoint(
                   30, 35, 135, 6.5, site.latitude, site.longitude)) >= 1;
    };
    // The width left after 24 halvings, about 0.18 m. Multiples of it up to 3000 fit exactly in a
    // double, so the zero remainder below can be compared without a tolerance.
    const double step = 3000.0 / (1 << 24);
    const double km = intensityRadiusKm(30, 35, 135, 6.5);
    ASSERT_GT(km, 0);
    ASSERT_LT(km, 3000);
    EXPECT_TRUE(shaken(km));
    EXPECT_FALSE(shaken(km + step));
    EXPECT_EQ(std::fmod(km, step), 0);  // exactly 24 halvings of 3000 km
    // A negative depth counts as the surface.
    EXPECT_EQ(intensityRadiusKm(-5, 35, 135, 6.5), intensityRadiusKm(0, 35, 135, 6.5));
}

}  // namespace
}  // namespace varnek
