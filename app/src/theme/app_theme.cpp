/*
 * Derives a complete dark theme from one seed colour and blends between two such themes. The
 * seed's hue and chroma feed several tonal palettes, whose tones fill the colour roles; fixed
 * surface tones then replace part of them, and the text, card, rail and divider colours are read
 * from the result. That order matters, because the later parts copy colours instead of referring
 * to the scheme. The finished theme can be converted to a Qt palette, and blending works on
 * finished themes colour by colour.
 */
#include "theme/app_theme.h"

#include <algorithm>
#include <cmath>

#include "theme/app_font.h"
#include "theme/tonal_palette.h"

namespace varnek {

namespace {

// Upper limits for the chroma taken from the seed, not fixed values: a seed of chroma 50 gives a
// secondary palette of 16, while a nearly grey seed of chroma 5 keeps its 5.
constexpr double kSecondaryChroma = 16;
constexpr double kTertiaryChroma = 24;
// Degrees on the hue circle.
constexpr double kTertiaryHueShift = 60;
constexpr double kNeutralChroma = 4;
constexpr double kNeutralVariantChroma = 8;
constexpr QRgb kErrorSeed = 0xB3261E;

// Pointers to the colour members, so that lerpTheme can blend them in a loop. The list covers each
// role that darkFromSeed sets. A role added to the scheme must be added here too, or it would jump
// to the target colour at once during a blend.
constexpr std::array kSchemeRoles{
    &ColorScheme::primary,
    &ColorScheme::onPrimary,
    &ColorScheme::primaryContainer,
    &ColorScheme::onPrimaryContainer,
    &ColorScheme::inversePrimary,
    &ColorScheme::secondary,
    &ColorScheme::onSecondary,
    &ColorScheme::secondaryContainer,
    &ColorScheme::onSecondaryContainer,
    &ColorScheme::tertiary,
    &ColorScheme::onTertiary,
    &ColorScheme::tertiaryContainer,
    &ColorScheme::onTertiaryContainer,
    &ColorScheme::error,
    &ColorScheme::onError,
    &ColorScheme::errorContainer,
    &ColorScheme::onErrorContainer,
    &ColorScheme::surface,
    &ColorScheme::onSurface,
    &ColorScheme::onSurfaceVariant,
    &ColorScheme::surfaceContainerLowest,
    &ColorScheme::surfaceContainerLow,
    &ColorScheme::surfaceContainer,
    &ColorScheme::surfaceContainerHigh,
    &ColorScheme::surfaceContainerHighest,
    &ColorScheme::inverseSurface,
    &ColorScheme::onInverseSurface,
    &ColorScheme::outline,
    &ColorScheme::outlineVariant,
    &ColorScheme::shadow,
    &ColorScheme::scrim,
};

// Mixes each channel, alpha included, in a straight line: from 0.2 to 0.6 at t = 0.25 gives 0.3.
// At 0 the result is the first colour, at 1 the second.
QColor blend(const QColor& from, const QColor& to, double t) {
    auto mix = [t](float a, float b) {
        return static_cast<float>(static_cast<double>(a) + static_cast<double>(b - a) * t);
    };
    QColor color;
    color.setRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                  mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
    return color;
}

// The tones every seed shares, over what the seed's scheme made of them.
void applyFixedSurfaceTones(ColorScheme& colors) {
    // The six-digit values carry no alpha, and this QColor constructor makes them opaque. Roles
    // not named here, such as surfaceContainerHighest and outlineVariant, keep the tone derived
    // from the seed.
    colors.surface = QColor(0x15171A);
    colors.surfaceContainerLowest = QColor(0x121417);
    colors.surfaceContainerLow = QColor(0x1A1D21);
    colors.surfaceContainer = QColor(0x1D2024);
    colors.surfaceContainerHigh = QColor(0x262A30);
    colors.onSurface = QColor(0xE8EAED);
    colors.onSurfaceVariant = QColor(0x9AA0A6);
    colors.outline = QColor(0x3A3F46);
}

// Starts from the dark typography and adjusts single roles. It must be given the scheme after the
// fixed tones are in, since the colours are copied into the styles.
TextTheme appTextTheme(const ColorScheme& colors) {
    TextTheme text = TextTheme::darkTypography(colors.onSurface);
    text[TextRole::bodyLarge].color = colors.onSurface;
    text[TextRole::bodyMedium].color = colors.onSurface;
    text[TextRole::bodySmall].color = colors.onSurfaceVariant;
    TextStyle& headlineSmall = text[TextRole::headlineSmall];
    headlineSmall.color = Qt::white;
    headlineSmall.font.setWeight(QFont::Bold);
    headlineSmall.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    TextStyle& titleLarge = text[TextRole::titleLarge];
    titleLarge.color = Qt::white;
    titleLarge.font.setWeight(QFont::Bold);
    TextStyle& titleMedium = text[TextRole::titleMedium];
    titleMedium.color = colors.onSurface;
    titleMedium.font.setWeight(QFont::DemiBold);
    TextStyle& labelMedium = text[TextRole::labelMedium];
    labelMedium.color = colors.onSurfaceVariant;
    labelMedium.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    // The families come last; they leave the weights and letter spacings set above as they are.
    return applyAppFont(std::move(text));
}

}  // namespace

QColor withOpacity(QColor color, double opacity) {
    // Rounds to the nearest of 256 steps: 0.35 becomes 89 and 0.12 becomes 31. The colour's
    // earlier alpha is replaced, not multiplied.
    color.setAlpha(static_cast<int>(std::lround(opacity * 255)));
    return color;
}

ColorScheme ColorScheme::darkFromSeed(const QColor& seed) {
    const LchColor lch = LchColor::fromColor(seed);
    // The error palette comes from its own seed, so errors look the same under every theme colour.
    const LchColor errorLch = LchColor::fromColor(QColor(kErrorSeed));
    const TonalPalette primary(lch.hue, lch.chroma);
    const TonalPalette secondary(lch.hue, std::min(lch.chroma, kSecondaryChroma));
    // The shifted hue can pass the full circle, and fmod brings it back: 330 + 60 = 390 becomes
    // 30.
    const TonalPalette tertiary(std::fmod(lch.hue + kTertiaryHueShift, 360.0),
                                std::min(lch.chroma, kTertiaryChroma));
    const TonalPalette neutral(lch.hue, std::min(lch.chroma, kNeutralChroma));
    const TonalPalette neutralVariant(lch.hue, std::min(lch.chroma, kNeutralVariantChroma));
    const TonalPalette error(errorLch.hue, errorLch.chroma);

    ColorScheme colors;
    // Each accent follows one pattern: the colour at tone 80 with content at 20, its container at
    // 30 with content at 90. The 60 tones between a fill and its content keep text readable, so
    // change them in pairs.
    colors.primary = primary.tone(80);
    colors.onPrimary = primary.tone(20);
    colors.primaryContainer = primary.tone(30);
    colors.onPrimaryContainer = primary.tone(90);
    colors.inversePrimary = primary.tone(40);
    colors.secondary = secondary.tone(80);
    colors.onSecondary = secondary.tone(20);
    colors.secondaryContainer = secondary.tone(30);
    colors.onSecondaryContainer = secondary.tone(90);
    colors.tertiary = tertiary.tone(80);
    colors.onTertiary = tertiary.tone(20);
    colors.tertiaryContainer = tertiary.tone(30);
    colors.onTertiaryContainer = tertiary.tone(90);
    colors.error = error.tone(80);
    colors.onError = error.tone(20);
    colors.errorContainer = error.tone(30);
    colors.onErrorContainer = error.tone(90);
    // The containers rise from tone 4 to 22, which sets raised surfaces apart. buildDarkTheme
    // later overwrites several of these.
    colors.surface = neutral.tone(6);
    colors.onSurface = neutral.tone(90);
    colors.onSurfaceVariant = neutralVariant.tone(80);
    colors.surfaceContainerLowest = neutral.tone(4);
    colors.surfaceContainerLow = neutral.tone(10);
    colors.surfaceContainer = neutral.tone(12);
    colors.surfaceContainerHigh = neutral.tone(17);
    colors.surfaceContainerHighest = neutral.tone(22);
    colors.inverseSurface = neutral.tone(90);
    colors.onInverseSurface = neutral.tone(20);
    colors.outline = neutralVariant.tone(60);
    colors.outlineVariant = neutralVariant.tone(30);
    colors.shadow = Qt::black;
    colors.scrim = Qt::black;
    return colors;
}

std::size_t themeSeedIndex(qint64 themeSeed) {
    // Negative values become 0 and values past the end become the last seed, so the result can
    // index kThemeSeeds directly. The size is made signed before subtracting and comparing, since
    // the input may be negative.
    return static_cast<std::size_t>(
        std::clamp<qint64>(themeSeed, 0, static_cast<qint64>(kThemeSeeds.size()) - 1));
}

AppTheme buildDarkTheme(qint64 seedIndex) {
    AppTheme theme;
    theme.colors = ColorScheme::darkFromSeed(QColor(kThemeSeeds[themeSeedIndex(seedIndex)]));
    // Has to run before anything below reads the scheme; otherwise the page, text and card would
    // keep the seed's own surface tones.
    applyFixedSurfaceTones(theme.colors);
    const ColorScheme& colors = theme.colors;
    theme.pageBackground = colors.surface;
    theme.text = appTextTheme(colors);
    theme.card = CardTheme{.color = colors.surfaceContainer,
                           .borderColor = withOpacity(colors.outline, 0.35)};
    theme.navigationRail = NavigationRailTheme{.background = colors.surfaceContainerLow,
                                               .indicator = colors.primaryContainer,
                                               .selectedIcon = colors.onPrimaryContainer,
                                               .unselectedIcon = colors.onSurfaceVariant};
    theme.divider = DividerTheme{.color = withOpacity(colors.outline, 0.4)};
    return theme;
}

AppTheme lerpTheme(const AppTheme& from, const AppTheme& to, double t) {
    // Starting from the target means that whatever is not blended below, such as fonts, has the
    // target's value for any t, even 0.
    AppTheme theme = to;
    for (auto role : kSchemeRoles) {
        theme.colors.*role = blend(from.colors.*role, to.colors.*role, t);
    }
    theme.pageBackground = blend(from.pageBackground, to.pageBackground, t);
    // Walks both text themes in step, pairing styles by position. The style in the loop still
    // holds the target's colour when it is read, and is then overwritten.
    auto fromStyle = from.text.begin();
    for (TextStyle& style : theme.text) {
        style.color = blend(fromStyle->color, style.color, t);
        ++fromStyle;
    }
    theme.card.color = blend(from.card.color, to.card.color, t);
    theme.card.borderColor = blend(from.card.borderColor, to.card.borderColor, t);
    // The rail is already a copy of the target's, so each line reads the target colour from the
    // field it is about to replace.
    NavigationRailTheme& rail = theme.navigationRail;
    rail.background = blend(from.navigationRail.background, rail.background, t);
    rail.indicator = blend(from.navigationRail.indicator, rail.indicator, t);
    rail.selectedIcon = blend(from.navigationRail.selectedIcon, rail.selectedIcon, t);
    rail.unselectedIcon = blend(from.navigationRail.unselectedIcon, rail.unselectedIcon, t);
    theme.divider.color = blend(from.divider.color, to.divider.color, t);
    return theme;
}

QPalette AppTheme::palette() const {
    QPalette palette;
    // Writes the colour for the active, inactive and disabled groups alike.
    auto set = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::All, role, color);
    };
    set(QPalette::Window, pageBackground);
    set(QPalette::WindowText, colors.onSurface);
    set(QPalette::Base, colors.surfaceContainerLowest);
    set(QPalette::AlternateBase, colors.surfaceContainerLow);
    set(QPalette::ToolTipBase, colors.surfaceContainerHigh);
    set(QPalette::ToolTipText, colors.onSurface);
    set(QPalette::PlaceholderText, colors.onSurfaceVariant);
    set(QPalette::Text, colors.onSurface);
    set(QPalette::Button, colors.surfaceContainerHigh);
    set(QPalette::ButtonText, colors.onSurface);
    set(QPalette::BrightText, Qt::white);
    set(QPalette::Light, colors.surfaceContainerHighest);
    set(QPalette::Midlight, colors.surfaceContainerHigh);
    set(QPalette::Mid, colors.outline);
    set(QPalette::Dark, colors.surfaceContainerLowest);
    set(QPalette::Shadow, colors.shadow);
    set(QPalette::Highlight, colors.primary);
    set(QPalette::HighlightedText, colors.onPrimary);
    set(QPalette::Link, colors.primary);
    set(QPalette::LinkVisited, colors.tertiary);
    // Disabled controls: their text at 38 % and their fill at 12 % of the text colour.
    const QColor disabledText = withOpacity(colors.onSurface, 0.38);
    // These must follow the calls above, which also fill the disabled group and would undo them.
    // Roles not listed look the same in disabled controls.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Button, withOpacity(colors.onSurface, 0.12));
    return palette;
}

}  // namespace varnek
