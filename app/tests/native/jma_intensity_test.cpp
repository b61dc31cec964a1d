/*
 * Pins down the JMA intensity formulas: turning instrumental values into class texts and back,
 * limiting the ground amplification, and estimating the class at a point or near the epicentre.
 * Input without a meaningful answer ends in the lowest class, zero or no value, so that bad data
 * does not look like a strong earthquake.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "seismology/jma_intensity.h"

namespace varnek {
namespace {

using namespace jma_intensity;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(JmaIntensity, FmtShindoToTextThresholds) {
    struct Case {
        double instrumental;
        const char* text;
    };
    // Limits lie 0.05 below the half steps, as if the value were first rounded to one decimal:
    // 0.45 counts as 0.5 and gives 1, 4.95 counts as 5.0 and gives 5+. Both ends are open.
    const Case cases[] = {
        {-1.0, "0"},  {0.44, "0"},  {0.45, "1"},  {1.44, "1"}, {1.45, "2"},  {2.5, "3"},
        {3.44, "3"},  {3.45, "4"},  {3.5, "4"},   {4.44, "4"}, {4.45, "5-"}, {4.94, "5-"},
        {4.95, "5+"}, {5.44, "5+"}, {5.45, "6-"}, {5.5, "6-"}, {5.95, "6+"}, {6.44, "6+"},
        {6.45, "7"},  {9.0, "7"},   {kNaN, "0"},  // a missing intensity is never the strongest
                                                  // class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrumental);
        EXPECT_EQ(fmtShindoToText(c.instrumental), QString::fromLatin1(c.text));
    }
}

TEST(JmaIntensity, ShindoToValueKnowsEveryVariant) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Classes from 5- up give their lower limit, so 7 is 6.5. Other numbers are taken as they are
    // but held within 0 and 7: 9 gives 7.0, -1 gives 0. Outer spaces are ignored, inner ones are
    // not. Qt reads inf and nan as numbers, so they need refusing on their own.
    const Case cases[] = {
        {"0", 0.0},
        {"4", 4.0},
        {"5-", 4.5},
        {"5弱", 4.5},
        {"5－", 4.5},
        {"5+", 5.0},
        {"  5強 ", 5.0},
        {"5强", 5.0},
        {"5＋", 5.0},
        {"6-", 5.5},
        {"6弱", 5.5},
        {"6－", 5.5},
        {"6+", 6.0},
        {"6強", 6.0},
        {"6强", 6.0},
        {"6＋", 6.0},
        {"7", 6.5},
        {"over", 6.5},
        {"9", 7.0},
        {"-1", 0.0},
        {"3.7", 3.7},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"強", std::nullopt},
        {"", std::nullopt},
        {"5 弱", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shindoToValue(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(JmaIntensity, ParseShindoToNumberKnowsOnlyAsciiClasses) {
    struct Case {
        const char* text;
        double number;
    };
    // Another scale than shindoToValue: 5- is 5 here and 4.5 there. Spaces are not trimmed, and
    // unknown text gives 0, which a caller cannot tell from class 0.
    const Case cases[] = {{"0", 0}, {"3", 3},    {"5-", 5},  {"5+", 5.5}, {"6-", 6}, {"6+", 6.5},
                          {"7", 7}, {"over", 7}, {"5弱", 0}, {" 4", 0},   {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseShindoToNumber(QString::fromUtf8(c.text)), c.number);
    }
}

TEST(JmaIntensity, AmplificationIsClampedToHalfAndTwoAndAHalf) {
    // Exact comparison works because both calls compute from the same limited value.
    EXPECT_EQ(arv400FromArv600(0.1), arv400FromArv600(0.5));
    EXPECT_EQ(arv400FromArv600(3.0), arv400FromArv600(2.5));
    EXPECT_DOUBLE_EQ(arv400FromArv600(1.31), 1.0);
}

TEST(JmaIntensity, MaxIntensityWechat) {
    EXPECT_EQ(maxIntensityWechat(6.0, 10), 8);
    EXPECT_EQ(maxIntensityWechat(8.0, 10), 11);
    for (const double refused : {0.0, -1.0, kNaN, kInf}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(maxIntensityWechat(refused, 10), 0);
    }
    EXPECT_EQ(maxIntensityWechat(6, kNaN), 0);
    EXPECT_EQ(maxIntensityWechat(6, -25), 0);  // no class where the logarithm has no value
}

TEST(JmaIntensity, ShindoAtPointRefusesInputWithoutAnAnswer) {
    // Class 0 is also a valid weak result, so the text alone does not show that the input was
    // refused.
    EXPECT_EQ(shindoAtPoint(-1, 35, 139, 7, 35, 139), QStringLiteral("0"));
    EXPECT_EQ(shindoAtPoint(10, 35, 139, kNaN, 35, 139), QStringLiteral("0"));
    EXPECT_EQ(shindoAtPoint(kInf, 35, 139, 7, 35, 139), QStringLiteral("0"));
    EXPECT_EQ(shindoAtPoint(10, kNaN, 139, 7, 35, 139), QStringLiteral("0"));
}

TEST(JmaIntensity, EstimatesFallWithDistanceAndRiseWithAmplification) {
    // Instrumental values by hand: 5.79, 3.56, 1.83 and, on hard ground (0.5), 3.04.
    EXPECT_EQ(shindoAtPoint(10, 37.5, 137.2, 7.6, 37.5, 137.2), QStringLiteral("6-"));
    EXPECT_EQ(shindoAtPoint(30, 38, 142, 6.5, 38.5, 141.5), QStringLiteral("4"));
    EXPECT_EQ(shindoAtPoint(30, 38, 142, 6.5, 40, 140), QStringLiteral("2"));
    EXPECT_EQ(shindoAtPoint(30, 38, 142, 6.5, 38.5, 141.5, 0.5), QStringLiteral("3"));
    // 0.1 is raised to the lower limit 0.5 and so gives the same class as the line above.
    EXPECT_EQ(shindoAtPoint(30, 38, 142, 6.5, 38.5, 141.5, 0.1), QStringLiteral("3"));
}

TEST(JmaIntensity, MaxShindoEqualsTheEstimateTenKilometresAway) {
    // The arc of 10 km on a sphere of radius 6371 km, about 0.09 degrees. It is added to the
    // latitude, because the length of a degree of longitude changes with latitude.
    const double tenKmInDegrees = 10.0 / 6371.0 * 180.0 / M_PI;
    for (double magnitude = 3.0; magnitude <= 8.5; magnitude += 0.3) {
        for (const double depth : {0.0, 10.0, 40.0, 120.0, 400.0}) {
            SCOPED_TRACE(::testing::Message() << "M" << magnitude << " " << depth << " km");
            EXPECT_EQ(maxShindoJma(magnitude, depth),
                      shindoAtPoint(depth, 35, 139, magnitude, 35 + tenKmInDegrees, 139));
        }
    }
    EXPECT_EQ(maxShindoJma(kNaN, 10), QStringLiteral("0"));
    EXPECT_EQ(maxShindoJma(7, -5), QStringLiteral("0"));
}

}  // namespace
}  // namespace varnek
