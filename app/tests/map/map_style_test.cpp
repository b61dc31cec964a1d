/*
 * Checks the static lookups of MapStyle: a dot colour for a station's value, a dot scale for the
 * zoom, a text colour for an intensity code, and the colour tables for intensities and tsunami
 * levels. The first two tests compare with literal results. The other two take most expectations
 * from the palettes, so new palette colours pass while a code or rank mapped to the wrong entry
 * fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hazard/tsunami_palette.h"
#include "map/map_style.h"
#include "support/qt_printers.h"
#include "theme/jma_palette.h"

namespace varnek {
namespace {

TEST(MapStyle, StationRampStepsAreRoundedMeans) {
    struct Case {
        double value;
        const char* color;  // nullptr: no dot colour
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The ramp starts at exactly -3, so -3.01 has no colour, and neither has NaN. It has no upper
    // cut-off: 1e9 gets the colour of 7.8.
    const Case cases[] = {
        {-3, "#0020e1"},  {-3.01, nullptr}, {nan, nullptr},   {-1.5, "#0085c8"}, {-0.2, "#1ce365"},
        {2.5, "#fff000"}, {6.9, "#d30000"}, {7.8, "#aa0000"}, {1e9, "#aa0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto color = MapStyle::stationDotColor(c.value);
        if (c.color == nullptr) {
            EXPECT_FALSE(color);
            continue;
        }
        // Stops the test here on a missing colour, as the checks below dereference it.
        ASSERT_TRUE(color);
        EXPECT_EQ(color->name(), QString::fromLatin1(c.color));
        // QColor::name() leaves the alpha out, so opacity needs its own check.
        EXPECT_EQ(color->alpha(), 255);
    }
}

TEST(MapStyle, StationScaleRisesLinearlyBetweenZoomThreeAndEleven) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Flat at 0.5 up to zoom 3 and at 1.35 from 11. Zoom 7 is halfway: 0.5 + 4/8 * 0.85 = 0.925.
    // NaN and minus infinity take the upper end, not the lower one.
    const std::pair<double, double> cases[] = {
        {0, 0.5},          {3, 0.5},   {7, 0.925},
        {11, 1.35},        {15, 1.35}, {std::numeric_limits<double>::quiet_NaN(), 1.35},
        {-infinity, 1.35},
    };
    for (const auto& [zoom, scale] : cases) {
        SCOPED_TRACE(zoom);
        EXPECT_DOUBLE_EQ(MapStyle::stationScaleForZoom(zoom), scale);
    }
}

TEST(MapStyle, TextColourFollowsClassThenWholeNumberThenWhite) {
    const auto inkOf = [](const char16_t* code) {
        return jma_palette::kJmaToneByCode.find(code)->ink;
    };
    // Signed whole numbers count too, and those out of range take the nearest end: -2 the lowest
    // tone, twenty nines the highest. A decimal or empty code falls through to white.
    const std::pair<const char*, QColor> cases[] = {
        {"5+", inkOf(u"5+")},
        {"0", inkOf(u"1-")},
        {"8", inkOf(u"6+")},  // approximate level 8
        {"+3", inkOf(u"3")},
        {"-2", inkOf(u"1-")},
        {"99999999999999999999", inkOf(u"7")},  // beyond 64 bits, still a whole number
        {"abc", QColor(Qt::white)},
        {"3.5", QColor(Qt::white)},
        {"", QColor(Qt::white)},
    };
    for (const auto& [code, ink] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(MapStyle::textColorForCode(QString::fromLatin1(code)), ink);
    }
}

TEST(MapStyle, TablesComeFromThePalettes) {
    const auto& intensity = MapStyle::intensityColors();
    EXPECT_EQ(intensity.size(), 13);
    for (int level = 0; level <= 12; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(intensity.value(QString::number(level)),
                  jma_palette::jmaToneForApproximateLevel(level).fill);
    }
    EXPECT_FALSE(intensity.contains(QStringLiteral("13")));
    // Different levels may share a tone, as 9 and 12 do.
    EXPECT_EQ(intensity.value(QStringLiteral("12")), intensity.value(QStringLiteral("9")));

    const auto& jma = MapStyle::jmaColors();
    EXPECT_EQ(jma.size(), 11);
    EXPECT_EQ(jma.value(QStringLiteral("0")), jma.value(QStringLiteral("1-")));
    EXPECT_EQ(jma.value(QStringLiteral("6+")), *jma_palette::kJmaColorByCode.find(u"6+"));

    using tsunami_palette::tsunamiAccentForRank;
    const std::pair<const char16_t*, int> levels[] = {
        {u"红色", 4}, {u"橙色", 3}, {u"黄色", 2}, {u"蓝色", 1}, {u"解除", 0}};
    EXPECT_EQ(MapStyle::tsunamiLevelColors().size(), 5);
    for (const auto& [word, rank] : levels) {
        EXPECT_EQ(MapStyle::tsunamiLevelColors().value(QString::fromUtf16(word)),
                  tsunamiAccentForRank(rank));
    }
    // Grades have no entry for rank 0, unlike the level words above.
    const std::pair<const char*, int> grades[] = {
        {"MajorWarning", 4}, {"Warning", 3}, {"Watch", 2}, {"Forecast", 1}};
    EXPECT_EQ(MapStyle::tsunamiGradeColors().size(), 4);
    for (const auto& [grade, rank] : grades) {
        EXPECT_EQ(MapStyle::tsunamiGradeColors().value(QString::fromLatin1(grade)),
                  tsunamiAccentForRank(rank));
    }
    EXPECT_EQ(MapStyle::tsunamiDefault(), tsunamiAccentForRank(1));
    // Distinct accents, so a swapped rank cannot pass unseen.
    EXPECT_NE(tsunamiAccentForRank(4), tsunamiAccentForRank(3));
}

}  // namespace
}  // namespace varnek
