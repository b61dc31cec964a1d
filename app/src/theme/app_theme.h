#pragma once

#include <QColor>
#include <QPalette>

#include <array>

#include "theme/text_theme.h"

namespace varnek {

// The colour roles of a Material dark scheme.
struct ColorScheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor inversePrimary;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;

    // The tonal dark scheme of one seed colour: primary keeps the seed's hue and chroma,
    // secondary and tertiary (hue + 60) are muted, the neutrals nearly grey.
    static ColorScheme darkFromSeed(const QColor& seed);
};

struct CardTheme {
    QColor color;
    double elevation = 0;
    double radius = 16;
    QColor borderColor;
    double borderWidth = 1;
};

struct NavigationRailTheme {
    QColor background;
    bool showAllLabels = true;
    QColor indicator;
    QColor selectedIcon;
    QColor unselectedIcon;
};

struct DividerTheme {
    QColor color;
    double thickness = 1;
    double space = 1;
};

// The application's look: colours, text styles and the styles of cards, the navigation rail
// and dividers, which the widgets that draw them read. Qt Widgets take the colours through
// palette() and the text through the bodyMedium font.
struct AppTheme {
    ColorScheme colors;
    QColor pageBackground;
    TextTheme text;
    CardTheme card;
    NavigationRailTheme navigationRail;
    DividerTheme divider;

    // The widget palette: surfaces for windows and controls, primary for selections and links.
    QPalette palette() const;
};

inline constexpr std::array<QRgb, 6> kThemeSeeds{0x4C8DFF, 0x4ADE80, 0xF472B6,
                                                 0xA78BFA, 0xFBBF24, 0x22D3EE};

// The colour with its alpha replaced by opacity (0..1).
QColor withOpacity(QColor color, double opacity);

// The index of the seed a themeSeed setting chooses: clamped to the six seeds.
std::size_t themeSeedIndex(qint64 themeSeed);

// The dark theme of the seed colour chosen by seedIndex, clamped to the six seeds, with fixed
// surface tones and the application font.
AppTheme buildDarkTheme(qint64 seedIndex = 0);

// The theme part of the way from `from` (t = 0) to `to` (t = 1): colours blend, the rest is
// taken from `to`.
AppTheme lerpTheme(const AppTheme& from, const AppTheme& to, double t);

}  // namespace varnek
