#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "seismic/travel_time.h"

namespace varnek_core {
namespace {

using testing::new_core;
using testing::shipped_travel_table;
using testing::take;
namespace tt = seismic::travel_time;

int32_t load(Core* core, const std::string& text) {
    return varnek_core_load_travel_table(core, text.data(), text.size());
}

TEST(CoreHandle, NullHandleAnswersTheRefusedValues) {
    EXPECT_EQ(take(varnek_core_table_info(nullptr)), R"({"loaded":false})");
    EXPECT_EQ(varnek_travel_time(nullptr, 10, 100, 0), -1.0);
    EXPECT_EQ(varnek_wave_radius(nullptr, 0, 1000, 10, 0), -1.0);
    const std::string table = "header\nP 1 S 2 0 0\n";
    EXPECT_EQ(varnek_core_load_travel_table(nullptr, table.data(), table.size()), -1);
    varnek_core_free(nullptr);
    varnek_free_string(nullptr);
}

TEST(CoreHandle, NewHandleIsEmptyAndUsesFixedSpeeds) {
    auto core = new_core();
    EXPECT_EQ(take(varnek_core_table_info(core.get())),
              R"({"loaded":false,"max_distance_km":0.0})");
    EXPECT_DOUBLE_EQ(varnek_travel_time(core.get(), 10, 100, 0), 100 / 5.71);
    EXPECT_DOUBLE_EQ(varnek_travel_time(core.get(), 10, 100, 1), 100 / 3.4);
    EXPECT_DOUBLE_EQ(varnek_travel_time(core.get(), 10, 100, 2), 100 / 5.71);
    EXPECT_DOUBLE_EQ(varnek_wave_radius(core.get(), 0, 1000, 10, 0), 5710.0);
    EXPECT_DOUBLE_EQ(varnek_wave_radius(core.get(), 0, 1000, 10, 1), 3400.0);
    EXPECT_DOUBLE_EQ(varnek_wave_radius(core.get(), 0, 1, 10, 0), 5.71);
    EXPECT_EQ(varnek_wave_radius(core.get(), 1000, 1000, 10, 0), 0.0);
    EXPECT_EQ(varnek_wave_radius(core.get(), 2000, 1000, 10, 0), 0.0);
}

TEST(CoreHandle, EmptyTextsLoadNothingAndKeepThePreviousTable) {
    auto core = new_core();
    ASSERT_EQ(load(core.get(), "h\nP 1 S 2 0 0\nP 3 S 5 0 700\n"), 0);
    const std::string loaded = take(varnek_core_table_info(core.get()));
    EXPECT_EQ(loaded, R"({"loaded":true,"max_distance_km":700.0})");

    const char bytes[] = "header\nP 1 S 2 0 0\n";
    EXPECT_EQ(varnek_core_load_travel_table(core.get(), nullptr, 5), -2);
    EXPECT_EQ(varnek_core_load_travel_table(core.get(), bytes, 0), -2);
    EXPECT_EQ(load(core.get(), "only a header line\n"), -2);
    EXPECT_EQ(load(core.get(), ""), -2);
    EXPECT_EQ(take(varnek_core_table_info(core.get())), loaded);
}

TEST(TravelTable, ReadsOnlyWellFormedLines) {
    const std::string text =
        "P 9 S 9 1 1\n"  // a header, however table-like
        "P 1.0 S 2.0 0 10\n"
        "P 1 S 2 0\n"       // five tokens
        "P 3 S abc 0 20\n"  // token 3 is not a number
        "P 3 S inf 0 30\n"  // not finite
        "P 3 S nan 0 40\n"
        "P 4 S 8 0 50 extra\r\n"        // seventh token ignored, CRLF ending
        "P 5 S 9 0\t\xE3\x80\x80 60\n"  // ideographic space separates tokens
        "P 6 S 7 0 10\n"                // same keys as line 2: later line wins
        "P +1e1 S .5 0 70\n"
        "P 1. S 2 0 1e\n";  // "1e" is not a number
    const auto table = seismic::travel_time::parse_travel_time_table(text);
    EXPECT_EQ(table.depths, (std::vector<double>{0}));
    EXPECT_EQ(table.distances, (std::vector<double>{10, 50, 60, 70}));
    EXPECT_EQ(table.p_times, (std::vector<double>{6, 4, 5, 10}));
    EXPECT_EQ(table.s_times, (std::vector<double>{7, 8, 9, 0.5}));
}

TEST(TravelTable, TheLoadReportNamesEachSkippedLineAndWhy) {
    auto core = new_core();
    EXPECT_EQ(take(varnek_core_table_load_report(nullptr)), R"({"skipped":0,"lines":[]})");
    EXPECT_EQ(take(varnek_core_table_load_report(core.get())), R"({"skipped":0,"lines":[]})");

    ASSERT_EQ(load(core.get(), "header\nP 1 S 2 0 0\n\nP 1 S 2 0\nP x S 2 0 10\nP 1 S 2 0 far\n"),
              0);
    EXPECT_EQ(take(varnek_core_table_load_report(core.get())),
              R"({"skipped":3,"lines":[)"
              R"({"line":4,"why":"fewer than six fields"},)"
              R"({"line":5,"why":"travel time is not a finite number"},)"
              R"({"line":6,"why":"depth or distance is not a finite number"}]})");

    // A refused text still reports, and a garbage text lists only its first lines.
    std::string garbage = "header\n";
    for (int i = 0; i < 1000; ++i) {
        garbage += "garbage\n";
    }
    ASSERT_EQ(load(core.get(), garbage), -2);
    const std::string report = take(varnek_core_table_load_report(core.get()));
    EXPECT_EQ(report.rfind(R"({"skipped":1000,"lines":[{"line":2,)", 0), 0u) << report;
    EXPECT_NE(report.find(R"("line":21,)"), std::string::npos);
    EXPECT_EQ(report.find(R"("line":22,)"), std::string::npos);
}

TEST(TravelTable, AxisValuesSharingAKeyShareTheirCells) {
    const auto table = seismic::travel_time::parse_travel_time_table(
        "h\nP 1 S 2 10 0\nP 3 S 4 10 100\nP 5 S 6 10.04 0\n");
    ASSERT_EQ(table.depths, (std::vector<double>{10, 10.04}));
    // 10.04 has key 100 like 10, so both rows are the same, the later line's times included.
    EXPECT_EQ(table.p_times, (std::vector<double>{5, 3, 5, 3}));
}

TEST(TravelTable, MissingCellsAndNegativeTimesFallBackToFixedSpeeds) {
    auto core = new_core();
    // Depth 10 has no time at distance 100.
    ASSERT_EQ(load(core.get(),
                   "h\nP 1 S 2 0 0\nP 20 S 30 0 100\nP 2 S 3 10 0\nP -50 S -50 20 0\nP -60 S -60 "
                   "20 100\n"),
              0);
    EXPECT_DOUBLE_EQ(varnek_travel_time(core.get(), 5, 50, 0), 50 / 5.71);
    EXPECT_DOUBLE_EQ(varnek_travel_time(core.get(), 10, 50, 1), 50 / 3.4);
    // A time on an inner axis value still touches its lower neighbour (weight 0).
    EXPECT_DOUBLE_EQ(varnek_travel_time(core.get(), 10, 0, 0), 2.0);
    EXPECT_DOUBLE_EQ(varnek_travel_time(core.get(), 20, 100, 0), 100 / 5.71);
    EXPECT_DOUBLE_EQ(varnek_travel_time(core.get(), 0, 50, 0), 10.5);
    // NaN inputs never reach the axis search.
    EXPECT_DOUBLE_EQ(varnek_travel_time(core.get(), std::nan(""), 50, 0), 50 / 5.71);
    EXPECT_TRUE(std::isnan(varnek_travel_time(core.get(), 10, std::nan(""), 0)));
}

class ShippedTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(load(m_core.get(), shipped_travel_table()), 0); }
    testing::CorePtr m_core = new_core();
};

TEST_F(ShippedTable, LoadsEveryDepthAndDistance) {
    EXPECT_EQ(take(varnek_core_table_info(m_core.get())),
              R"({"loaded":true,"max_distance_km":2000.0})");
}

TEST_F(ShippedTable, InterpolatesBilinearly) {
    struct Case {
        double depth, distance;
        int phase;
        double seconds;
    };
    const Case cases[] = {
        {10, 50, 0, 8.842},  // exactly on a cell
        {10, 55, 1, 16.440},
        {11, 52, 0, 9.1739},  // depth 10..12 x distance 50..55, by hand
        {11, 52, 1, 15.5993},
        {800, 3000, 0, 213.863},  // clamps to the deepest row and the last column
        {-5, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.depth << " km, " << c.distance << " km, phase " << c.phase);
        EXPECT_NEAR(varnek_travel_time(m_core.get(), c.depth, c.distance, c.phase), c.seconds,
                    1e-9);
    }
}

TEST_F(ShippedTable, WaveRadiusFollowsTheTable) {
    // Before the wave reaches the surface at the epicentre the radius is 1 m.
    const double p_at_epicentre = varnek_travel_time(m_core.get(), 100, 0, 0);
    ASSERT_GT(p_at_epicentre, 10.0);
    EXPECT_EQ(varnek_wave_radius(m_core.get(), 0, 5'000, 100, 0), 1.0);

    // After 20 s at 10 km depth the P front is where the table's time is 20 s.
    const double radius_m = varnek_wave_radius(m_core.get(), 1'000, 21'000, 10, 0);
    EXPECT_NEAR(varnek_travel_time(m_core.get(), 10, radius_m / 1000, 0), 20.0, 1e-4);
    EXPECT_LT(varnek_wave_radius(m_core.get(), 0, 20'000, 10, 1), radius_m);

    // A huge elapsed time stays just below the table's reach.
    const double far = varnek_wave_radius(m_core.get(), 0, 10'000'000, 10, 0);
    EXPECT_LT(far, 2'000'000.0);
    EXPECT_GT(far, 1'999'990.0);
}

// The indexed search must find what a binary search finds, bit for bit: on every entry, just off
// it on either side and between entries, of regular, irregular, clustered and extreme axes.
TEST(TravelTable, TheAxisIndexFindsWhatABinarySearchFinds) {
    const auto searched = [](const std::vector<double>& axis, double x) {
        const std::size_t n = axis.size();
        if (std::isnan(x) || x <= axis.front()) {
            return tt::Bracket{0, 0, 0.0};
        }
        if (x >= axis.back()) {
            return tt::Bracket{n - 1, n - 1, 0.0};
        }
        const auto k =
            static_cast<std::size_t>(std::lower_bound(axis.begin(), axis.end(), x) - axis.begin());
        return tt::Bracket{k - 1, k, (x - axis[k - 1]) / (axis[k] - axis[k - 1])};
    };
    const auto shipped = tt::parse_travel_time_table(shipped_travel_table());
    const std::vector<std::vector<double>> axes = {
        shipped.depths,
        shipped.distances,
        {0, 0.1, 0.2, 0.3, 50, 51, 700, 700.000001},
        {-1e300, -1, 0, 1e-300, 1e300},
        {-1.7e308, 0, 1.7e308},  // a span beyond a double
        {3, 4},
        {5},
    };
    for (const std::vector<double>& axis : axes) {
        SCOPED_TRACE(::testing::Message() << axis.size() << " entries from " << axis.front());
        const tt::AxisIndex index = tt::AxisIndex::over(axis);
        std::vector<double> probes = {std::nan(""), -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::infinity()};
        for (std::size_t i = 0; i < axis.size(); ++i) {
            probes.push_back(axis[i]);
            probes.push_back(std::nextafter(axis[i], -std::numeric_limits<double>::infinity()));
            probes.push_back(std::nextafter(axis[i], std::numeric_limits<double>::infinity()));
            if (i + 1 < axis.size()) {
                for (const double share : {0.001, 0.25, 0.5, 0.999}) {
                    probes.push_back(axis[i] + (axis[i + 1] - axis[i]) * share);
                }
            }
        }
        for (const double x : probes) {
            const tt::Bracket expected = searched(axis, x);
            const tt::Bracket found = tt::bracket(axis, index, x);
            ASSERT_EQ(found.lower, expected.lower) << x;
            ASSERT_EQ(found.upper, expected.upper) << x;
            ASSERT_EQ(found.fraction, expected.fraction) << x;
        }
    }
}

// The front is found by halving the distance 32 times with the full bilinear time at each step;
// placing the depth once must not move it by a bit, at depths on and between the rows.
TEST_F(ShippedTable, WaveRadiusHalvesTheDistanceOverTheBilinearTime) {
    const auto table = tt::parse_travel_time_table(shipped_travel_table());
    const auto halving = [&](double depth_km, double elapsed, int phase) {
        double lo = 0.0;
        double hi = table.distances.back();
        for (int step = 0; step < 32; ++step) {
            const double mid = (lo + hi) * 0.5;
            if (varnek_travel_time(m_core.get(), depth_km, mid, phase) < elapsed) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        return std::max(lo * 1000.0, 1.0);
    };
    for (const double depth_km : {0.0, 10.0, 11.3, 37.5, 150.0, 433.0, 700.0, 900.0}) {
        for (std::int64_t elapsed_ms = 250; elapsed_ms < 400'000; elapsed_ms = elapsed_ms * 3 / 2) {
            for (const int phase : {0, 1}) {
                ASSERT_EQ(varnek_wave_radius(m_core.get(), 0, elapsed_ms, depth_km, phase),
                          halving(depth_km, double(elapsed_ms) / 1000.0, phase))
                    << depth_km << " km, " << elapsed_ms << " ms, phase " << phase;
            }
        }
    }
}

TEST_F(ShippedTable, WaveRadiusSurvivesExtremeInstants) {
    const auto max = std::numeric_limits<int64_t>::max();
    const auto min = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(varnek_wave_radius(m_core.get(), max, min, 10, 0), 0.0);
    const double far = varnek_wave_radius(m_core.get(), min, max, 10, 0);
    EXPECT_GT(far, 1'999'990.0);
    EXPECT_LT(far, 2'000'000.0);
}

}  // namespace
}  // namespace varnek_core
