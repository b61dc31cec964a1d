/*
 * Pins the seismic intensity formulas with tables of inputs and expected results, partly through
 * the C interface and partly through the C++ functions beneath it. Ground motion is computed from
 * magnitude, depth and distance, its surface velocity gives an instrumental intensity, and that
 * number is rounded and mapped to a class text. Many rows cover unusable input, because each
 * function has its own answer for it: "0", 0, -1, 1.0, "-", an empty optional or NaN. Changing one
 * of these answers changes what callers see.
 */
#include "seismic/intensity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core_test_support.h"
#include "varnek_core.h"

namespace {

namespace intensity = varnek_core::seismic::intensity;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(MaxShindoJma, ClassNearTheEpicentre) {
    struct Case {
        double mjma, depth_km, amplification;
        const char* expected;
    };
    // Amplifications of zero or less give "0", and those above 5 count as 5.
    const Case cases[] = {
        {7.0, 10.0, 1.0, "6-"},
        {6.0, 10.0, 1.0, "5-"},  // I 4.55 rounds to 4.5
        {5.0, 30.0, 1.0, "3"},
        {7.0, 10.0, 0.0, "0"},
        {7.0, 10.0, -1.0, "0"},
        {6.0, 10.0, 5.0, "6-"},
        {6.0, 10.0, 9.0, "6-"},  // taken as 5; 9 itself would give "6+"
        {kNaN, 10.0, 1.0, "0"},
        {7.0, kNaN, 1.0, "0"},
        {7.0, 10.0, kNaN, "0"},
        // Non-finite on the way: no class may come of it.
        {kInf, 10.0, 1.0, "0"},
        {-kInf, 10.0, 1.0, "0"},
        {7.0, kInf, 1.0, "0"},
        {7.0, 1e6, 1.0, "0"},  // velocity overflows to infinity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "M" << c.mjma << " D" << c.depth_km << " A" << c.amplification);
        EXPECT_EQ(
            varnek_core::testing::take(varnek_max_shindo_jma(c.mjma, c.depth_km, c.amplification)),
            c.expected);
    }
}

TEST(GroundMotion, KernelGivesThePrintedIntensities) {
    // At 10 km from the epicentre, as max_shindo_jma takes it.
    const auto near_epicentre = [](double mj, double depth_km) {
        // For magnitude 7 at 10 km depth, mw is 6.829 and the fault length about 36.7 km, so x =
        // 14.14 - 18.34 is negative and the 3 km floor applies. For magnitude 6 the length is
        // about 11.6 km and x about 8.3 km, above the floor.
        const double mw = mj - 0.171;
        const double fault_length = std::pow(10.0, 0.5 * mw - 1.85);
        const double x = std::sqrt(depth_km * depth_km + 100.0) - fault_length / 2.0;
        return intensity::ground_motion_from_distance(mw, depth_km, std::max(x, 3.0), 1.0);
    };
    EXPECT_NEAR(near_epicentre(7.0, 10.0).instrumental_intensity, 5.59, 0.005);
    EXPECT_NEAR(near_epicentre(6.0, 10.0).instrumental_intensity, 4.55, 0.005);

    // The amplification 9 is cut to 5. The factor 1.31 moves between the two reference grounds and
    // cancels out: arv400 * pgv400 equals arv600 * pgv600.
    const intensity::GroundMotion m = intensity::ground_motion_from_distance(6.5, 20.0, 30.0, 9.0);
    EXPECT_DOUBLE_EQ(m.pgv400, m.pgv600 * 1.31);
    EXPECT_EQ(m.arv600, 5.0);
    EXPECT_DOUBLE_EQ(m.arv400, 5.0 / 1.31);
    EXPECT_DOUBLE_EQ(m.pgv_surface, m.arv400 * m.pgv400);
    EXPECT_DOUBLE_EQ(m.instrumental_intensity, 2.68 + 1.72 * std::log10(m.pgv_surface));
}

TEST(GroundMotion, AtPointRefusesWhatTheFormulaCannotUse) {
    struct Case {
        const char* what;
        double site_lon, mj, depth_km;
    };
    // Each row spoils one argument and leaves the others usable, so a refusal can be traced to it.
    // Refusal is an empty optional here and class "0" in the text form.
    const Case cases[] = {
        {"negative depth", 140.1, 7.0, -1.0}, {"NaN depth", 140.1, 7.0, kNaN},
        {"infinite depth", 140.1, 7.0, kInf}, {"infinite magnitude", 140.1, kInf, 10.0},
        {"NaN magnitude", 140.1, kNaN, 10.0}, {"NaN site", kNaN, 7.0, 10.0},
        {"infinite site", kInf, 7.0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(intensity::ground_motion_at_point(c.site_lon, 35.0, c.mj, c.depth_km, 140.0,
                                                       35.0, 1.0));
        EXPECT_EQ(intensity::shindo_at_point(c.site_lon, 35.0, c.mj, c.depth_km, 140.0, 35.0, 1.0),
                  "0");
    }
    // -0 is a depth of zero, not a negative one.
    EXPECT_TRUE(intensity::ground_motion_at_point(140.1, 35.0, 7.0, -0.0, 140.0, 35.0, 1.0));
}

TEST(GroundMotion, AtPointWeakensWithDistance) {
    const auto at = [](double site_lon) {
        return intensity::ground_motion_at_point(site_lon, 35.0, 7.0, 10.0, 140.0, 35.0, 1.0);
    };
    // Fatal, because the optionals are dereferenced below. The sites lie roughly 46 km and 137 km
    // east of the epicentre.
    ASSERT_TRUE(at(140.5) && at(141.5));
    EXPECT_GT(at(140.5)->pgv_surface, at(141.5)->pgv_surface);
    EXPECT_GT(at(140.5)->pga_gal, at(141.5)->pga_gal);
    // Both are at the 3 km floor of the fault distance there.
    EXPECT_EQ(intensity::shindo_at_point(140.0, 35.0, 7.0, 10.0, 140.0, 35.0, 1.0),
              intensity::max_shindo_jma(7.0, 10.0, 1.0));
}

TEST(Pga400, MatchesTheGroundMotionAtTheSite) {
    // The epicentre comes before the site here, while ground_motion_at_point takes the site first.
    // Swapping the pairs would still compile.
    const double pga = varnek_pga400(7.0, 10.0, 140.0, 35.0, 140.5, 35.2);
    const auto motion = intensity::ground_motion_at_point(140.5, 35.2, 7.0, 10.0, 140.0, 35.0, 1.0);
    ASSERT_TRUE(motion);
    EXPECT_EQ(pga, motion->pga_gal);
    // The equality above would survive a change to the shared formula; this fixed value would not.
    EXPECT_NEAR(pga, 3.4487, 0.0001);
    // Unchecked: NaN in is NaN out, not a value at the epicentre.
    EXPECT_TRUE(std::isnan(varnek_pga400(7.0, 10.0, 140.0, 35.0, kNaN, 35.2)));
}

TEST(MaxIntensityWechat, Table) {
    struct Case {
        double magnitude, depth_km;
        std::int32_t expected;
    };
    // Depths must stay above -25 km, where the logarithm's argument reaches zero. There is no
    // upper clamp to a scale maximum, so a huge finite magnitude runs into the integer limit.
    const Case cases[] = {
        {6.0, 10.0, 8},
        {7.0, 10.0, 10},
        {0.0, 10.0, 0},
        {-1.0, 10.0, 0},
        {kNaN, 10.0, 0},
        // Without a finite value the answer is the refused one, not a rounded NaN
        // or an infinity saturated to INT32_MAX.
        {kInf, 10.0, 0},
        {6.0, kInf, 0},
        {6.0, kNaN, 0},
        {6.0, -25.0, 0},  // ln(0)
        {6.0, -30.0, 0},  // ln of a negative number
        // A finite value beyond the integer range saturates.
        {1e300, 10.0, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "M" << c.magnitude << " D" << c.depth_km);
        EXPECT_EQ(varnek_max_intensity_wechat(c.magnitude, c.depth_km), c.expected);
    }
}

TEST(MaxIntensity, Table) {
    struct Case {
        double magnitude, distance_km;
        std::int32_t expected;
    };
    // Distance 0 is refused before the 10 km minimum applies, so 5 km gives 8 but 0 km gives 0. An
    // overflow on the way also gives 0 rather than the clamp value 12.
    const Case cases[] = {
        {6.0, 100.0, 4}, {6.0, 5.0, 8},     // distances below 10 km count as 10
        {8.0, 10.0, 11}, {20.0, 10.0, 12},  // clamped
        {6.0, 0.0, 0},   {0.0, 100.0, 0},  {-6.0, 100.0, 0},    {kNaN, 100.0, 0},
        {6.0, kNaN, 0},  {kInf, 100.0, 0}, {1.5e308, 100.0, 0},  // 1.65 x M overflows
        {6.0, kInf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "M" << c.magnitude << " distance " << c.distance_km);
        EXPECT_EQ(varnek_max_intensity(c.magnitude, c.distance_km), c.expected);
    }
}

TEST(PgaToShindo, Table) {
    struct Case {
        double pga_gal, expected;
    };
    // The rows follow 2 * log10(gal) + 0.63 at two decimals: 400 gives 5.834, hence 5.83. For 5000
    // that would be 8.03, but the result stops at 8.0. Input without a usable logarithm gives -1,
    // which cannot be mistaken for a low intensity.
    const Case cases[] = {
        {100.0, 4.63}, {400.0, 5.83}, {5000.0, 8.0}, {1.0, 0.63},
        {0.0, -1.0},   {-5.0, -1.0},  {kNaN, -1.0},  {kInf, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pga_gal << " gal");
        EXPECT_EQ(varnek_pga_to_shindo(c.pga_gal), c.expected);
    }
}

TEST(ShindoText, ClassOfInstrumentalIntensity) {
    struct Case {
        double value;
        const char* expected;
    };
    // Positive infinity maps to the highest class here, so code that computes an intensity must
    // reject non-finite values itself, as the "0" rows for max_shindo_jma require.
    const Case cases[] = {
        // Every bound exactly, and a tenth below it.
        {0.4, "0"},
        {0.5, "1"},
        {1.4, "1"},
        {1.5, "2"},
        {2.4, "2"},
        {2.5, "3"},
        {3.4, "3"},
        {3.5, "4"},
        {4.4, "4"},
        {4.5, "5-"},
        {4.9, "5-"},
        {5.0, "5+"},
        {5.4, "5+"},
        {5.5, "6-"},
        {5.9, "6-"},
        {6.0, "6+"},
        {6.4, "6+"},
        {6.5, "7"},
        // Rounding to a tenth comes first.
        {4.44, "4"},
        {4.46, "5-"},
        {4.94, "5-"},
        {4.96, "5+"},
        {12.0, "7"},
        {kInf, "7"},
        {-0.1, "0"},
        {-100.0, "0"},
        {-kInf, "0"},
        {kNaN, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(intensity::fmt_shindo_to_text(c.value), c.expected);
    }
}

TEST(ShindoText, NumberOfClassText) {
    struct Case {
        const char* text;
        double expected;
    };
    // The numbers stand for classes and do not invert the class bounds: "5-" begins at intensity
    // 4.5 but reads as 5.0. Matching is exact, so full-width digits, a leading space or a capital
    // letter give 0.0, the same as a real "0".
    const Case cases[] = {
        {"0", 0.0},  {"1", 1.0},  {"2", 2.0},  {"3", 3.0},    {"4", 4.0},    {"5-", 5.0},
        {"5+", 5.5}, {"6-", 6.0}, {"6+", 6.5}, {"7", 7.0},    {"over", 7.0}, {"5弱", 0.0},
        {"", 0.0},   {" 4", 0.0}, {"４", 0.0}, {"Over", 0.0}, {"-", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(intensity::parse_shindo_to_number(c.text), c.expected);
    }
}

TEST(Arv600FromVs30, Table) {
    struct Case {
        double vs30, expected, tolerance;
    };
    // The rows fit (600 / vs30)^(2/3), held between 0.5 and 2.5: 300 gives 2^(2/3) = 1.587, and
    // 100 would give about 3.3 but is cut to 2.5. Unusable speeds fall back to the neutral factor
    // 1.0. A tolerance of 0.0 demands the exact value.
    const Case cases[] = {
        {0.0, 1.0, 0.0},        {-300.0, 1.0, 0.0}, {kInf, 1.0, 0.0},
        {kNaN, 1.0, 0.0},       {600.0, 1.0, 0.0},  {100.0, 2.5, 0.0},
        {300.0, 1.587, 0.0005}, {5000.0, 0.5, 0.0},  // clamped from about 0.24
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vs30);
        EXPECT_NEAR(intensity::arv600_from_vs30(c.vs30), c.expected, c.tolerance);
    }
}

TEST(IntensityDisplay, Table) {
    struct Case {
        std::optional<double> value;
        const char* expected;
    };
    // Halves round away from zero, so 4.5 becomes 5 and -2.5 becomes -3. A small negative value
    // must print as "0" without a sign, and a huge finite one saturates at the 64-bit maximum.
    const Case cases[] = {
        {std::nullopt, "-"}, {kNaN, "-"}, {kInf, "-"},
        {3.5, "4"},          {4.5, "5"},  {-0.4, "0"},
        {-2.5, "-3"},        {6.0, "6"},  {1e300, "9223372036854775807"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(intensity::intensity_display(c.value), c.expected);
    }
}

}  // namespace
