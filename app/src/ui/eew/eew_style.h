#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace varnek {

struct AppTheme;
struct EewBadge;

// Sizes shared by the early-warning views, in logical pixels.
namespace eew_style {

inline constexpr double kPadding = 12;
inline constexpr double kGap = 10;
inline constexpr double kBadgeGap = 6;
inline constexpr double kIconSize = 20;
inline constexpr double kBadgeRadius = 6;
inline constexpr double kBoxRadius = 12;

// The application's font at a pixel size and weight.
QFont font(const AppTheme& theme, double pixelSize, QFont::Weight weight);

// Badges are lettered in black; on a fill too dark for black to read (the
// count badge sits on a dark surface) the letters are white instead.
QColor badgeInk(const QColor& fill);

// The font of badges: small, extra bold.
QFont badgeFont(const AppTheme& theme);
QSizeF badgeSize(const EewBadge& badge, const QFont& font);
// Draws the badge with its top-left corner at topLeft.
void paintBadge(QPainter& painter, const QPointF& topLeft, const EewBadge& badge,
                const QFont& font);

}  // namespace eew_style
}  // namespace varnek
