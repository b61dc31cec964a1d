#include <gtest/gtest.h>

#include <cmath>
#include <ios>
#include <limits>

#include "hazard/palette_color.h"
#include "hazard/shakemap_palette.h"

namespace varnek {
namespace {

using namespace shakemap_palette;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ShakemapPalette, MmiRamp) {
    EXPECT_EQ(mmiRgb(1.0), 0xFFFFFFU);
    EXPECT_EQ(mmiRgb(10.0), 0xC80000U);
    EXPECT_EQ(mmiRgb(12.0), 0xC80000U);
    EXPECT_EQ(mmiRgb(-3.0), 0xFFFFFFU);
    EXPECT_EQ(mmiRgb(kNaN), 0xFFFFFFU);
    // Halfway between 7AFF93 and FFFF00, halves rounded away from zero:
    // 0x7A..0xFF = 122..255 -> 188.5 -> 189; 0x93..0x00 = 147..0 -> 73.5 -> 74.
    EXPECT_EQ(mmiRgb(5.5), (189U << 16) | (255U << 8) | 74U);
    EXPECT_EQ(mmiRgb(7.0), 0xFFC800U);

    EXPECT_EQ(hexOf(mmiFill(0)), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(hexOf(mmiFill(5)), QStringLiteral("#7AFF93"));
    EXPECT_EQ(hexOf(mmiFill(11)), QStringLiteral("#C80000"));
}

TEST(ShakemapPalette, PlasmaRampAndLogScale) {
    EXPECT_EQ(plasmaRgb(0.0), 0x0D0887U);
    EXPECT_EQ(plasmaRgb(0.5), 0xCC4778U);
    EXPECT_EQ(plasmaRgb(1.0), 0xF0F921U);
    EXPECT_EQ(plasmaRgb(7.0), 0xF0F921U);
    EXPECT_EQ(plasmaRgb(kNaN), 0x0D0887U);

    EXPECT_DOUBLE_EQ(shakemapScaleT(ShakemapMetric::pga, 0.1), 0.0);
    EXPECT_DOUBLE_EQ(shakemapScaleT(ShakemapMetric::pga, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(shakemapScaleT(ShakemapMetric::pga, kNaN), 0.0);
    EXPECT_DOUBLE_EQ(shakemapScaleT(ShakemapMetric::pgv, 100.0), 1.0);
    EXPECT_DOUBLE_EQ(shakemapScaleT(ShakemapMetric::pgv, 1.0), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(shakemapScaleT(ShakemapMetric::psa10, 1.0), 1.0 / 3.3);
    EXPECT_DOUBLE_EQ(shakemapScaleT(ShakemapMetric::pga, 1e6), 1.0);
}

// The palettes round their channels with roundChannel in place of std::lround. Where the two
// could part is next to an integer or a half (0.5 - 2^-54 is where adding 0.5 first goes
// wrong), so every value within 512 steps of each of them up to 256 is compared, and a dense
// sweep covers the stretches between.
TEST(PaletteColor, RoundChannelRoundsEveryChannelValueAsLround) {
    constexpr int kSteps = 512;
    for (int k = 0; k <= 256; ++k) {
        for (const double boundary : {double(k), k + 0.5}) {
            double below = boundary;
            double above = boundary;
            for (int step = 0; step < kSteps; ++step) {
                ASSERT_EQ(roundChannel(below), std::lround(below)) << std::hexfloat << below;
                ASSERT_EQ(roundChannel(above), std::lround(above)) << std::hexfloat << above;
                below = std::nextafter(below, 0.0);
                above = std::nextafter(above, 512.0);
            }
        }
    }
    constexpr int kSweep = 16'777'259;  // a prime, so that the points fall off the halves too
    for (int i = 0; i <= kSweep; ++i) {
        const double value = i * (256.0 / kSweep);
        ASSERT_EQ(roundChannel(value), std::lround(value)) << std::hexfloat << value;
    }
}

TEST(ShakemapPalette, PixelAlphaRisesWithShaking) {
    struct Case {
        ShakemapMetric metric;
        double value;
        ShakemapPixel pixel;
    };
    const Case cases[] = {
        {ShakemapMetric::mmi, kNaN, {0, 0}},
        {ShakemapMetric::pga, kNaN, {0, 0}},
        {ShakemapMetric::mmi, 1.5, {0, mmiRgb(1.5)}},
        {ShakemapMetric::mmi, 2.25, {103, mmiRgb(2.25)}},  // 0.5 x 205 = 102.5
        {ShakemapMetric::mmi, 3.0, {205, mmiRgb(3.0)}},
        {ShakemapMetric::mmi, 9.0, {205, mmiRgb(9.0)}},
        {ShakemapMetric::pga, 0.1, {0, 0x0D0887}},
        {ShakemapMetric::pgv, 100.0, {205, 0xF0F921}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(shakemapPixel(c.metric, c.value), c.pixel);
    }
    // t = 0.2 and above is fully drawn: PGV 10^(0.2 x 3 - 1).
    EXPECT_EQ(shakemapPixel(ShakemapMetric::pgv, std::pow(10.0, -0.4) * 1.0001).alpha, 205);
}

}  // namespace
}  // namespace varnek
