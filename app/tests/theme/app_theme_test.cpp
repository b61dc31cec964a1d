/*
 * Checks the dark theme built from a seed index: which colours follow the seed, which stay the
 * same for all seeds, and how text styles, the Qt palette and the blend between two themes derive
 * from it. Colours are mostly compared through LchColor, which splits them into lightness, chroma
 * and hue, because an accent keeps its seed's hue but not its lightness. The last test goes below
 * the theme to the tonal palette. Where a colour has been rounded to 8 bits per channel, the
 * checks allow a small tolerance.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include <cmath>

#include "theme/app_theme.h"
#include "theme/tonal_palette.h"

namespace varnek {
namespace {

// Hue is an angle, so the shorter way round counts: 350 and 10 differ by 340 one way and by 20 the
// other, and the result is 20. The remainder comes first, so that a difference of more than a full
// turn can't make the second term negative.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(AppTheme, SeedIndexIsClampedToTheSixSeeds) {
    struct Case {
        qint64 index;
        qint64 seed;
    };
    // An index outside 0 to 5 takes the nearest end: -1 gives the theme of seed 0, and 9 that of
    // seed 5.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{3, 3}, Case{5, 5}, Case{9, 5}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(buildDarkTheme(c.index).colors.primary, buildDarkTheme(c.seed).colors.primary);
    }
    EXPECT_EQ(buildDarkTheme().colors.primary, buildDarkTheme(0).colors.primary);
}

TEST(AppTheme, AccentsKeepTheSeedsHueAtTheirTones) {
    for (std::size_t i = 0; i < kThemeSeeds.size(); ++i) {
        SCOPED_TRACE(i);
        const LchColor seed = LchColor::fromColor(QColor(kThemeSeeds[i]));
        const ColorScheme colors = buildDarkTheme(static_cast<qint64>(i)).colors;
        const LchColor primary = LchColor::fromColor(colors.primary);
        const LchColor container = LchColor::fromColor(colors.primaryContainer);
        // The lightness is set by the role and not by the seed: 80 for the accent and 30 for its
        // container, however light the seed itself is.
        EXPECT_NEAR(primary.lightness, 80, 0.5);
        EXPECT_NEAR(container.lightness, 30, 0.5);
        // Three degrees leave room for rounding to 8-bit channels, which shifts the hue a little.
        EXPECT_LT(hueDistance(primary.hue, seed.hue), 3);
        EXPECT_LT(hueDistance(container.hue, seed.hue), 3);
        EXPECT_GT(primary.chroma, 20);  // an accent, not a grey
    }
    // Different seeds give different accents.
    EXPECT_NE(buildDarkTheme(0).colors.primary, buildDarkTheme(1).colors.primary);
}

TEST(AppTheme, SurfacesTextAndShapesAreFixedForEverySeed) {
    for (qint64 index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        const AppTheme theme = buildDarkTheme(index);
        const ColorScheme& colors = theme.colors;
        // A QColor made from a single RGB number is opaque. The border and divider colours further
        // down need an alpha and are therefore written as four components.
        EXPECT_EQ(colors.surface, QColor(0x15171A));
        EXPECT_EQ(colors.surfaceContainerLowest, QColor(0x121417));
        EXPECT_EQ(colors.surfaceContainerLow, QColor(0x1A1D21));
        EXPECT_EQ(colors.surfaceContainer, QColor(0x1D2024));
        EXPECT_EQ(colors.surfaceContainerHigh, QColor(0x262A30));
        EXPECT_EQ(colors.onSurface, QColor(0xE8EAED));
        EXPECT_EQ(colors.onSurfaceVariant, QColor(0x9AA0A6));
        EXPECT_EQ(colors.outline, QColor(0x3A3F46));
        EXPECT_EQ(theme.pageBackground, colors.surface);
        EXPECT_EQ(theme.card.color, colors.surfaceContainer);
        // The outline colour at reduced opacity: 0.35 × 255 = 89.25, stored as 89.
        EXPECT_EQ(theme.card.borderColor, QColor(0x3A, 0x3F, 0x46, 89));  // 35 %
        EXPECT_EQ(theme.card.radius, 16);
        EXPECT_EQ(theme.card.elevation, 0);
        // The same outline colour again: 0.40 × 255 = 102.
        EXPECT_EQ(theme.divider.color, QColor(0x3A, 0x3F, 0x46, 102));  // 40 %
        EXPECT_EQ(theme.navigationRail.background, colors.surfaceContainerLow);
        // The rail's indicator and selected icon are compared with scheme roles and not with fixed
        // values, because they change with the seed.
        EXPECT_EQ(theme.navigationRail.indicator, colors.primaryContainer);
        EXPECT_EQ(theme.navigationRail.selectedIcon, colors.onPrimaryContainer);
        EXPECT_EQ(theme.navigationRail.unselectedIcon, colors.onSurfaceVariant);
    }
}

TEST(AppTheme, TextStylesFollowTheTypeScaleWithTheirChanges) {
    const AppTheme theme = buildDarkTheme();
    const TextStyle& headlineSmall = theme.text[TextRole::headlineSmall];
    EXPECT_EQ(headlineSmall.color, QColor(Qt::white));
    EXPECT_EQ(headlineSmall.font.weight(), QFont::Bold);
    EXPECT_NEAR(headlineSmall.font.letterSpacing(), -0.2, 1.0 / 64);  // Qt keeps 1/64 px
    EXPECT_EQ(headlineSmall.font.pixelSize(), 24);
    EXPECT_EQ(theme.text[TextRole::titleLarge].font.weight(), QFont::Bold);
    EXPECT_EQ(theme.text[TextRole::titleMedium].font.weight(), QFont::DemiBold);
    EXPECT_EQ(theme.text[TextRole::titleMedium].color, QColor(0xE8EAED));
    EXPECT_EQ(theme.text[TextRole::bodyLarge].color, QColor(0xE8EAED));
    EXPECT_EQ(theme.text[TextRole::bodySmall].color, QColor(0x9AA0A6));
    EXPECT_EQ(theme.text[TextRole::labelMedium].color, QColor(0x9AA0A6));
    EXPECT_NEAR(theme.text[TextRole::labelMedium].font.letterSpacing(), 0.2, 1.0 / 64);
    EXPECT_EQ(theme.text[TextRole::bodyMedium].font.pixelSize(), 14);
    // Covers the whole scale, so a text role added later without the application font fails here.
    for (const TextStyle& style : theme.text) {
        EXPECT_EQ(style.font.families().value(0), QStringLiteral("MiSans"));
    }
}

TEST(AppTheme, PaletteCarriesTheTheme) {
    const AppTheme theme = buildDarkTheme(2);
    const QPalette palette = theme.palette();
    // The colour groups are mixed on purpose: a QPalette keeps separate colours for active,
    // inactive and disabled widgets, and a group left unset would show Qt's own colours there.
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), QColor(0x15171A));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::WindowText), QColor(0xE8EAED));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight), theme.colors.primary);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::HighlightedText), theme.colors.onPrimary);
    // 0.38 × 255 = 96.9, stored as 97.
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text).alpha(), 97);  // 38 %
}

TEST(AppTheme, BlendingMovesEveryColourFromOneThemeToTheOther) {
    const AppTheme blue = buildDarkTheme(0);
    const AppTheme green = buildDarkTheme(1);
    // Both ends must give the themes' own colours exactly, or a finished transition would stop
    // slightly off its target.
    EXPECT_EQ(lerpTheme(blue, green, 0).colors.primary, blue.colors.primary);
    EXPECT_EQ(lerpTheme(blue, green, 1).colors.primary, green.colors.primary);
    EXPECT_EQ(lerpTheme(blue, green, 1).navigationRail.indicator, green.navigationRail.indicator);
    const QColor half = lerpTheme(blue, green, 0.5).colors.primary;
    // The middle is the mean of each channel. A mean such as 100.5 has no 8-bit value, so a
    // difference of 1 is allowed.
    EXPECT_NEAR(half.red(), (blue.colors.primary.red() + green.colors.primary.red()) / 2.0, 1);
    EXPECT_NEAR(half.green(), (blue.colors.primary.green() + green.colors.primary.green()) / 2.0,
                1);
    // Both themes share this surface, so a blend between them must leave it as it is.
    EXPECT_EQ(lerpTheme(blue, green, 0.5).colors.surface, QColor(0x15171A));
}

TEST(TonalPalette, TonesRunFromBlackToWhiteAndStayInGamut) {
    // With such a high chroma most tones have no sRGB colour. The palette has to give way in
    // chroma and still hit the lightness asked for, which the loop measures on the finished
    // colour.
    const TonalPalette vivid(LchColor::fromColor(QColor(0x22D3EE)).hue, 150);  // far outside sRGB
    EXPECT_EQ(vivid.tone(0), QColor(Qt::black));
    EXPECT_EQ(vivid.tone(100), QColor(Qt::white));
    // Lies below every possible lightness, so the first tone passes the comparison.
    double previous = -1;
    for (int tone = 10; tone <= 90; tone += 10) {
        SCOPED_TRACE(tone);
        const LchColor lch = LchColor::fromColor(vivid.tone(tone));
        EXPECT_NEAR(lch.lightness, tone, 0.6);
        EXPECT_GT(lch.lightness, previous);
        previous = lch.lightness;
    }
    // A seed's own lightness gives the seed back.
    const LchColor seed = LchColor::fromColor(QColor(0x4C8DFF));
    // The tone passed here is the seed's measured lightness, usually not a whole number, so the
    // palette must not round it to a step. The way from RGB to lightness, chroma and hue and back
    // may cost 1 per channel.
    const QColor again = TonalPalette(seed.hue, seed.chroma).tone(seed.lightness);
    EXPECT_NEAR(again.red(), 0x4C, 1);
    EXPECT_NEAR(again.green(), 0x8D, 1);
    EXPECT_NEAR(again.blue(), 0xFF, 1);
}

}  // namespace
}  // namespace varnek
