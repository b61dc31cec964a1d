/*
 * Fixes the exact colour text given by the two lookup tables, the pga ramp and the hex writer, so
 * that a changed entry, rounding rule or clamp shows up as a changed string. The lerp_rgb tests
 * check with plain numbers the same kind of rounding that the ramp shows between its stops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "color/class_colors.h"
#include "color/pga_color.h"
#include "color/rgb.h"

namespace color = varnek_core::color;

TEST(ColorTables, HoldExactlyThePublishedColours) {
    const std::map<std::string, std::string> jma = {
        {"1", "#645454"},  {"2", "#2C378C"},  {"3", "#2E8C2C"},
        {"4", "#DF6C01"},  {"5-", "#E74C3C"}, {"5+", "#8B0000"},
        {"6-", "#8A0030"}, {"6+", "#A30067"}, {"7", "#96005C"},
    };
    EXPECT_EQ(color::jma_colors(), jma);

    // Colours are compared as text, so letter case counts: this table is lower case, the one above
    // upper case.
    const std::map<std::int32_t, std::string> levels = {
        {0, "#444444"},  {1, "#9bc4e4"},  {2, "#00a0f1"},  {3, "#0062f5"}, {4, "#2de161"},
        {5, "#1cac5d"},  {6, "#ffbd2b"},  {7, "#ff992b"},  {8, "#fa5151"}, {9, "#f4440d"},
        {10, "#ff000d"}, {11, "#c20007"}, {12, "#fd2fc2"},
    };
    EXPECT_EQ(color::intensity_colors(), levels);
}

TEST(ColorTables, LookupsFallBackOrClamp) {
    EXPECT_EQ(color::jma_color("5-"), "#E74C3C");
    EXPECT_EQ(color::jma_color("7"), "#96005C");
    // Names must match exactly: "5- " is not trimmed to "5-", and "0" has no entry. Each of these
    // gives the same grey as level 0.
    for (const char* unknown : {"0", "5弱", "", "5- ", "-"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(color::jma_color(unknown), "#444444");
    }
    EXPECT_EQ(color::intensity_color(-3), "#444444");
    EXPECT_EQ(color::intensity_color(std::numeric_limits<std::int32_t>::min()), "#444444");
    EXPECT_EQ(color::intensity_color(6), "#ffbd2b");
    EXPECT_EQ(color::intensity_color(20), "#fd2fc2");
    EXPECT_EQ(color::intensity_color(std::numeric_limits<std::int32_t>::max()), "#fd2fc2");
}

TEST(PgaColor, MatchesEveryRampStop) {
    const std::pair<double, const char*> stops[] = {
        {0.02, "#0006D1"}, {0.05, "#006CCA"}, {0.1, "#00CD94"}, {0.2, "#1AE452"},  {0.5, "#5CF61C"},
        {1, "#B3FA0C"},    {2, "#E5E800"},    {10, "#FFE200"},  {20, "#E1B400"},   {50, "#FF7900"},
        {100, "#FF4B00"},  {200, "#FF1900"},  {500, "#DC0000"}, {1000, "#A00000"},
    };
    for (const auto& [pga, expected] : stops) {
        SCOPED_TRACE(pga);
        EXPECT_EQ(color::pga_color(pga), expected);
    }
}

TEST(PgaColor, BlendsBetweenStopsAndClampsOutside) {
    // Blending is linear in the value itself: 1.5 lies halfway between 1 (179, 250, 12) and 2
    // (229, 232, 0), which gives (204, 241, 6).
    EXPECT_EQ(color::pga_color(1.5), "#CCF106");
    // Halfway between stops 1 and 2: blue 205.5 rounds away from zero.
    EXPECT_EQ(color::pga_color(0.035), "#0039CE");
    EXPECT_EQ(color::pga_color(0.01), "#0006D1");
    EXPECT_EQ(color::pga_color(-5), "#0006D1");
    EXPECT_EQ(color::pga_color(-std::numeric_limits<double>::infinity()), "#0006D1");
    EXPECT_EQ(color::pga_color(5000), "#A00000");
    EXPECT_EQ(color::pga_color(std::numeric_limits<double>::infinity()), "#A00000");
    // NaN ends at the top stop, whereas lerp_rgb below takes a NaN fraction as 0.
    EXPECT_EQ(color::pga_color(std::nan("")), "#A00000");
}

TEST(LerpRgb, RoundsHalvesUpAndClampsTheFraction) {
    const color::Rgb black{0, 0, 0};
    const color::Rgb white{255, 255, 255};
    EXPECT_EQ(color::lerp_rgb(black, white, 0.5), (color::Rgb{128, 128, 128}));
    EXPECT_EQ(color::lerp_rgb(white, black, 0.5), (color::Rgb{128, 128, 128}));
    EXPECT_EQ(color::lerp_rgb(black, white, 2.0), white);
    EXPECT_EQ(color::lerp_rgb(black, white, -1.0), black);
    EXPECT_EQ(color::lerp_rgb(black, white, std::nan("")), black);
    // Red is 10 + 0.25 x 10 = 12.5 and becomes 13, green is 200 - 25 = 175, and equal ends stay at
    // 30.
    EXPECT_EQ(color::lerp_rgb({10, 200, 30}, {20, 100, 30}, 0.25), (color::Rgb{13, 175, 30}));
}

TEST(HexText, WritesUpperCaseWithLeadingZeros) {
    EXPECT_EQ(color::hex_text({0, 10, 255}), "#000AFF");
}
