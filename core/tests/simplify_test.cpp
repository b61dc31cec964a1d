#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "map/simplify.h"

namespace {

using namespace varnek_core;
using map::simplify::simplify_line;

TEST(SimplifyLine, ShortLinesAndNonPositiveToleranceComeBackWhole) {
    const geo::Line three{{0, 0}, {1, 0.1}, {2, 0}};
    EXPECT_EQ(simplify_line({}, 1.0), geo::Line{});
    EXPECT_EQ(simplify_line({{0, 0}, {1, 1}}, 1.0), (geo::Line{{0, 0}, {1, 1}}));
    EXPECT_EQ(simplify_line(three, 0.0), three);
    EXPECT_EQ(simplify_line(three, -1.0), three);
}

TEST(SimplifyLine, KeepsPointsFartherThanTheTolerance) {
    const geo::Line line{{0, 0}, {1, 0.1}, {2, 0}};
    EXPECT_EQ(simplify_line(line, 0.2), (geo::Line{{0, 0}, {2, 0}}));
    EXPECT_EQ(simplify_line(line, 0.05), line);
    // Exactly at the tolerance does not split.
    EXPECT_EQ(simplify_line({{0, 0}, {1, 0.5}, {2, 0}}, 0.5), (geo::Line{{0, 0}, {2, 0}}));
    // A NaN tolerance keeps only the ends.
    EXPECT_EQ(simplify_line(line, std::numeric_limits<double>::quiet_NaN()),
              (geo::Line{{0, 0}, {2, 0}}));
}

TEST(SimplifyLine, MeasuresToTheSegmentNotTheInfiniteLine) {
    // (4, 0) lies on the line through the ends but 2 beyond the segment.
    EXPECT_EQ(simplify_line({{0, 0}, {4, 0}, {2, 0}}, 1.0), (geo::Line{{0, 0}, {4, 0}, {2, 0}}));
}

TEST(SimplifyLine, ClosedRingWithinToleranceKeepsOnlyItsEnds) {
    const geo::Line ring{{0, 0}, {0.1, 0}, {0.1, 0.1}, {0, 0.1}, {0, 0}};
    EXPECT_EQ(simplify_line(ring, 0.5), (geo::Line{{0, 0}, {0, 0}}));
    // Farther out, the distances from the coinciding ends decide.
    EXPECT_EQ(simplify_line({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0.5),
              (geo::Line{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
}

TEST(SimplifyLine, FirstOfEquallyFarPointsSplits) {
    // (1, 1) and (3, 1) both lie 1 from the chord. Split at (1, 1), the other is
    // about 0.49 from (1, 1)-(5, 0) and goes; split at (3, 1), (1, 1) would be
    // 0.63 from (0, 0)-(3, 1) and stay.
    EXPECT_EQ(simplify_line({{0, 0}, {1, 1}, {3, 1}, {5, 0}}, 0.5),
              (geo::Line{{0, 0}, {1, 1}, {5, 0}}));
}

// Distance from p to the segment a-b, written out independently of the module.
double segment_distance(const geo::LonLat& p, const geo::LonLat& a, const geo::LonLat& b) {
    const double vx = b.lon - a.lon, vy = b.lat - a.lat;
    const double t =
        std::clamp(((p.lon - a.lon) * vx + (p.lat - a.lat) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(p.lon - a.lon - t * vx, p.lat - a.lat - t * vy);
}

TEST(SimplifyLine, LongLineIsThinnedWithinTheTolerance) {
    // 100,000 points of a wavy coastline-like line.
    geo::Line line;
    for (int i = 0; i < 100'000; ++i) {
        const double x = i * 1e-3;
        line.push_back({x, std::sin(x) + 0.01 * std::sin(37 * x)});
    }
    const double epsilon = 0.005;
    const geo::Line kept = simplify_line(line, epsilon);
    ASSERT_GT(kept.size(), 2u);
    ASSERT_LT(kept.size(), line.size() / 10);
    // Every dropped point lies within the tolerance of the kept segment around it.
    std::size_t next_kept = 0;
    for (const geo::LonLat& point : line) {
        if (point == kept[next_kept]) {
            ++next_kept;
            continue;
        }
        ASSERT_LE(segment_distance(point, kept[next_kept - 1], kept[next_kept]), epsilon + 1e-12);
    }
    EXPECT_EQ(next_kept, kept.size());
}

}  // namespace
