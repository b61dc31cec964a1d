#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "config/asset_paths.h"
#include "native/native_core.h"
#include "seismology/jma_travel_table.h"
#include "seismology/travel_time.h"
#include "support/log_capture.h"
#include "support/samples/bare_travel_state.h"

namespace varnek {
namespace {

using namespace travel_time;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

QString readAsset(const char* relative) {
    QFile file(asset_paths::assetPath(QString::fromLatin1(relative)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

const JmaTravelTable& shippedTable() {
    static const JmaTravelTable table = *JmaTravelTable::parse(readAsset("data/tjma2001.txt"));
    return table;
}

TEST(JmaTravelTable, RefusesIncompleteGrids) {
    struct Case {
        const char* text;
        QStringList warnings;  // which line and why, as logged
    };
    const Case cases[] = {
        {"P 1 S 2 0 0\nP 2 S 3 0 10\n", {"JMA2001 table refused: 1 depths, at least 2 needed"}},
        {"P 1 S 2 0 0\nP 2 S 3 10 0\nP 3 S 4 10 10\n",
         {"JMA2001 table refused: 1 distances at the first depth, at least 2 needed"}},
        {"P 1 S 2 0 0\nP 2 S 3 0 10\nP 3 S 4 10 0\n",
         {"JMA2001 table refused: depth 10 km has no line for 10 km"}},
        {"P x S 2 0 0\n\nP 1 S 2 0\n",
         {"JMA2001 table line 1 skipped: field 2 \"x\" is not a number",
          "JMA2001 table line 3 skipped: 5 fields, 6 needed",
          "JMA2001 table refused: 0 depths, at least 2 needed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const testing::LogCapture log;
        EXPECT_FALSE(JmaTravelTable::parse(QString::fromLatin1(c.text)));
        EXPECT_EQ(log.warnings(), c.warnings);
        EXPECT_FALSE(loadJma2001TravelTable(QString::fromLatin1(c.text)));
    }
    // Distances found only in deeper rows are ignored; CRLF and later duplicates are fine.
    const auto table =
        JmaTravelTable::parse(QStringLiteral("P 1 S 2 5 0\r\nP 2 S 3 5 10\r\nP 3 S 4 10 0\nP 4 S 5 "
                                             "10 10\nP 9 S 9 10 20\nP 5 S 6 10 10\n"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->maxDistKm(), 10);
    EXPECT_EQ(table->time(false, 10, 10), 5.0);
    EXPECT_EQ(table->time(false, 0, 0), 1.0);  // shallower than the first depth: first row
}

TEST(JmaTravelTable, AnswersOnlyInsideTheGrid) {
    const JmaTravelTable& table = shippedTable();
    EXPECT_EQ(table.maxDepthKm(), 700);
    EXPECT_EQ(table.maxDistKm(), 2000);
    EXPECT_NEAR(*table.time(false, 11, 52), 9.1739, 1e-9);  // bilinear, by hand
    EXPECT_NEAR(*table.time(false, 700, 2000), 213.863, 1e-9);
    EXPECT_FALSE(table.time(false, 10, 2000.001));
    EXPECT_FALSE(table.time(false, 700.1, 10));
    EXPECT_FALSE(table.time(false, -1, 10));
    EXPECT_FALSE(table.time(true, 10, std::nan("")));
}

// The look-up finds the nodes through an index: on every node, just off it on either side and
// halfway between, of both axes, it must answer what the lines of the table say.
TEST(JmaTravelTable, EveryNodeAndEveryGapIsFound) {
    const JmaTravelTable& table = shippedTable();
    const std::vector<double>& depths = table.depthsKm();
    const std::vector<double>& distances = table.distancesKm();
    // P seconds by (depth, distance), as the shipped table's lines give them.
    std::map<std::pair<double, double>, double> lines;
    for (const QString& line : readAsset("data/tjma2001.txt").split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() >= 6) {
            lines[{fields[4].toDouble(), fields[5].toDouble()}] = fields[1].toDouble();
        }
    }
    const auto along = [](double a, double b, double share) { return a + (b - a) * share; };
    for (std::size_t d = 0; d < depths.size(); ++d) {
        for (std::size_t x = 0; x + 1 < distances.size(); ++x) {
            const double p0 = lines.at({depths[d], distances[x]});
            const double p1 = lines.at({depths[d], distances[x + 1]});
            ASSERT_EQ(*table.time(false, depths[d], distances[x]), p0)
                << depths[d] << " " << distances[x];
            const double inside = std::nextafter(distances[x + 1], 0.0);
            const double share = (inside - distances[x]) / (distances[x + 1] - distances[x]);
            ASSERT_EQ(*table.time(false, depths[d], inside), along(p0, p1, share))
                << depths[d] << " " << inside;
        }
    }
    for (std::size_t d = 0; d + 1 < depths.size(); ++d) {
        const double shallow = lines.at({depths[d], 100.0});
        const double deep = lines.at({depths[d + 1], 100.0});
        const double middle = (depths[d] + depths[d + 1]) / 2.0;
        ASSERT_EQ(*table.time(false, middle, 100.0), along(shallow, deep, 0.5)) << middle;
        const double above = std::nextafter(depths[d + 1], 0.0);
        const double share = (above - depths[d]) / (depths[d + 1] - depths[d]);
        ASSERT_EQ(*table.time(false, above, 100.0), along(shallow, deep, share)) << above;
    }
}

TEST(JmaTravelTable, RadiusInvertsTheTable) {
    const JmaTravelTable& table = shippedTable();
    EXPECT_EQ(table.radiusKm(false, 10, 0), 0.0);
    EXPECT_EQ(table.radiusKm(false, 10, -3), 0.0);
    // On a depth row and between rows, where the time is interpolated across depths too.
    for (const auto& [sWave, depthKm, seconds] :
         {std::tuple{true, 10.0, 30.0}, std::tuple{false, 23.5, 75.0},
          std::tuple{true, 433.0, 200.0}}) {
        SCOPED_TRACE(depthKm);
        const double km = *table.radiusKm(sWave, depthKm, seconds);
        EXPECT_NEAR(*table.time(sWave, depthKm, km), seconds, 1e-6);
    }
    EXPECT_FALSE(table.radiusKm(false, 10, 252));  // past the last column (251.336 s)
}

TEST(TravelTime, JapanPolygon) {
    struct Case {
        double lat, lon;
        bool inside;
    };
    const Case cases[] = {
        {35.7, 139.7, true},          {26.2, 127.7, true},      {43.06, 141.35, true},
        {25.0, 122.0, false},         {39.9, 116.4, false},     {37.5, 127.0, false},
        {std::nan(""), 139.7, false}, {35.7, kInfinity, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lat << ", " << c.lon);
        EXPECT_EQ(isJapanRegion(c.lat, c.lon), c.inside);
    }
}

TEST(TravelTime, TwoLayerModelTakesTheFasterRay) {
    const testing::BareTravelState bare;
    EXPECT_DOUBLE_EQ(globalTravelTime(10, 0), 10 / 5.8);  // direct beats the head wave (~4.19 s)
    // Worked by hand: the head wave under the 35 km layer beats the direct ray
    // (51.75 s and 93.01 s) at 300 km, for a shallow P and a deep S wave.
    EXPECT_NEAR(twoLayerTravelTime(10, 300, false), 41.2308, 1e-4);
    EXPECT_NEAR(twoLayerTravelTime(100, 300, true), 77.1879, 1e-4);
    // Without any table the whole chain ends in the two-layer model.
    EXPECT_EQ(jmaTravelTime(50, 500, true), twoLayerTravelTime(50, 500, true));
    EXPECT_FALSE(jmaWaveRadiusMeters(false, 35.7, 139.7, 10, 20));
}

TEST(TravelTime, ChoosesTheTableInsideJapanAndTheCoreOutside) {
    const testing::BareTravelState bare;
    ASSERT_TRUE(loadJma2001TravelTable(readAsset("data/tjma2001.txt")));
    EXPECT_NEAR(travelTimeFor(35.7, 139.7)(11, 52, false), 9.1739, 1e-9);
    // Outside Japan, no native core: the two-layer model.
    EXPECT_EQ(travelTimeFor(0, 100)(11, 52, false), twoLayerTravelTime(11, 52, false));
    // Beyond the JMA grid the JMA function falls through as well.
    EXPECT_EQ(jmaTravelTime(10, 3000), twoLayerTravelTime(10, 3000, false));
    EXPECT_FALSE(loadJma2001TravelTable(QStringLiteral("garbage")));
    EXPECT_NEAR(jmaTravelTime(11, 52), 9.1739, 1e-9);  // the kept table survives a bad load

    ASSERT_TRUE(NativeCore::tryInit());
    EXPECT_EQ(globalTravelTime(11, 52), twoLayerTravelTime(11, 52, false));  // core without table
    ASSERT_TRUE(NativeCore::instance()->loadTravelTable(readAsset("js/traveltime.txt")));
    EXPECT_NEAR(travelTimeFor(0, 100)(11, 52, false), 9.1739, 1e-9);
}

TEST(TravelTime, AtDepthAnswersAsEachSingleCallTableOrNot) {
    const testing::BareTravelState bare;
    ASSERT_TRUE(loadJma2001TravelTable(readAsset("data/tjma2001.txt")));
    int askedBeyond = 0;
    // A table with a function for what it leaves, the table alone, and a plain function.
    const TravelTimeFunction functions[] = {
        {jma2001Table(),
         [&askedBeyond](double depth, double distance, bool sWave) {
             ++askedBeyond;
             return twoLayerTravelTime(depth, distance, sWave);
         }},
        travelTimeFor(35.7, 139.7),
        [](double depth, double distance, bool sWave) {
            return depth + distance + (sWave ? 0.5 : 0.0);
        },
    };
    const double nan = std::nan("");
    for (const TravelTimeFunction& travel : functions) {
        for (const double depth : {0.0, 11.0, 37.3, 700.0, 701.0, -1.0, nan}) {
            const TravelTimeFunction::AtDepth atDepth = travel.atDepth(depth);
            for (const double distance : {0.0, 0.4, 52.0, 111.7, 2000.0, 3000.0, -5.0, nan}) {
                SCOPED_TRACE(::testing::Message() << depth << " km deep, " << distance << " km");
                const WaveSeconds both = atDepth(distance);
                const double p = travel(depth, distance, false);
                const double s = travel(depth, distance, true);
                // Exactly, not-a-number included: solves must not depend on the way asked.
                EXPECT_TRUE(both.p == p || (std::isnan(both.p) && std::isnan(p))) << both.p;
                EXPECT_TRUE(both.s == s || (std::isnan(both.s) && std::isnan(s))) << both.s;
            }
        }
    }
    // Off the grid (deeper than 700 km, beyond 2000 km, negative or not a number) the function
    // answers, once per wave and per way of asking.
    EXPECT_EQ(askedBeyond, 2 * 2 * (7 * 8 - 4 * 5));
}

TEST(TravelTime, AppAndNativeTablesAgree) {
    ASSERT_TRUE(loadJma2001TravelTable(readAsset("data/tjma2001.txt")));
    ASSERT_TRUE(NativeCore::tryInit());
    NativeCore& core = *NativeCore::instance();
    ASSERT_TRUE(core.loadTravelTable(readAsset("js/traveltime.txt")));
    for (double depth = 0; depth <= 700; depth += 37.3) {
        for (double distance = 0; distance <= 2000; distance += 53.7) {
            for (const bool sWave : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << depth << " km, " << distance << " km, S " << sWave);
                EXPECT_NEAR(jmaTravelTime(depth, distance, sWave),
                            core.travelTime(depth, distance, sWave), 1e-9);
            }
        }
    }
    for (double elapsed = 2; elapsed < 240; elapsed += 9.7) {
        SCOPED_TRACE(elapsed);
        const auto app = jmaWaveRadiusMeters(false, 35.7, 139.7, 40, elapsed);
        ASSERT_TRUE(app);
        const double native = core.waveRadius(0, std::llround(elapsed * 1000), false, 40);
        EXPECT_NEAR(*app, native, 1.0);
    }
}

}  // namespace
}  // namespace varnek
