#include <gtest/gtest.h>

#include <cmath>

#include "map/kit/layers/dash_pattern.h"

namespace varnek {
namespace {

TEST(DashPattern, StretchesTheRhythmSoTheLineEndsOnAWholeDash) {
    struct Case {
        double length;
        double strokeWidth;
        double expectedScale;
    };
    const Case cases[] = {
        {8, 1, 1.0},              // a single dash
        {22, 1, 1.0},             // dash, gap, dash: already whole
        {100, 2, 100.0 / 106.0},  // seven gaps squeezed in
        {3, 1.5, 3.0 / 8.0},      // shorter than one dash: one shrunken dash
        {18, 1, 18.0 / 22.0},     // nearer two dashes than one
    };
    for (const Case& c : cases) {
        const QList<qreal> pen = wholeDashPattern(c.length, {}, c.strokeWidth);
        ASSERT_EQ(pen.size(), 2);
        const double dash = pen[0] * c.strokeWidth;
        const double gap = pen[1] * c.strokeWidth;
        EXPECT_NEAR(dash, 8 * c.expectedScale, 1e-9) << c.length;
        EXPECT_NEAR(gap / dash, 6.0 / 8.0, 1e-9) << "the rhythm keeps its proportion";
        const double periods = (c.length - dash) / (dash + gap);
        EXPECT_NEAR(periods, std::round(periods), 1e-9) << c.length << " ends inside a gap";
    }
}

TEST(DashPattern, ScreenLengthAddsTheSegments) {
    EXPECT_DOUBLE_EQ(screenLength(QPolygonF({{0, 0}, {3, 4}, {3, 10}})), 11.0);
    EXPECT_DOUBLE_EQ(screenLength(QPolygonF({{5, 5}})), 0.0);
}

}  // namespace
}  // namespace varnek
