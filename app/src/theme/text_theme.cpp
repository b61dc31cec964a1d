/*
 * Builds a text theme from a constant table of sizes, weights and letter spacings, and gives all
 * roles the same colour. No family is set, so the fonts keep the default one.
 */
#include "theme/text_theme.h"

namespace varnek {

namespace {

struct Scale {
    TextRole role;
    int pixelSize;
    int weight;
    double letterSpacing;
};

// Rows are stored by their role, not their position, so their order is free; a role without a row
// would keep a default font and an invalid colour.
constexpr std::array<Scale, kTextRoleCount> kMaterial2021{{
    {TextRole::displayLarge, 57, 400, -0.25},
    {TextRole::displayMedium, 45, 400, 0},
    {TextRole::displaySmall, 36, 400, 0},
    {TextRole::headlineLarge, 32, 400, 0},
    {TextRole::headlineMedium, 28, 400, 0},
    {TextRole::headlineSmall, 24, 400, 0},
    {TextRole::titleLarge, 22, 400, 0},
    {TextRole::titleMedium, 16, 500, 0.15},
    {TextRole::titleSmall, 14, 500, 0.1},
    {TextRole::bodyLarge, 16, 400, 0.5},
    {TextRole::bodyMedium, 14, 400, 0.25},
    {TextRole::bodySmall, 12, 400, 0.4},
    {TextRole::labelLarge, 14, 500, 0.1},
    {TextRole::labelMedium, 12, 500, 0.5},
    {TextRole::labelSmall, 11, 500, 0.5},
}};

}  // namespace

TextTheme TextTheme::darkTypography(const QColor& textColor) {
    TextTheme theme;
    for (const Scale& scale : kMaterial2021) {
        TextStyle& style = theme[scale.role];
        style.font.setPixelSize(scale.pixelSize);
        style.font.setWeight(static_cast<QFont::Weight>(scale.weight));
        // Absolute spacing is in pixels, not a percentage: -0.25 sets letters a quarter pixel
        // closer.
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, scale.letterSpacing);
        style.color = textColor;
    }
    return theme;
}

}  // namespace varnek
