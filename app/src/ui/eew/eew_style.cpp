/*
 * Supplies the fonts, badge sizes and badge painting shared by the warning views. Text is measured
 * and drawn with fonts built from the theme's bodyMedium style, and the ink on a badge is worked
 * out from its fill colour.
 */
#include "ui/eew/eew_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <cmath>

#include "theme/app_theme.h"
#include "theme/resident_fonts.h"
#include "ui/eew/eew_view_content.h"

namespace varnek::eew_style {
namespace {

constexpr double kBadgePadX = 8;
constexpr double kBadgePadY = 3;
constexpr double kBadgeTextSize = 12;
// Bold text of this size reads from a contrast of 3:1 on.
constexpr double kMinimumContrast = 3.0;

double relativeLuminance(const QColor& color) {
    const auto channel = [](double value) {
        // Undoes the sRGB curve so that the weights apply to linear light: 0.5 becomes about
        // 0.214. The weights add up to 1, so white gives 1 and black 0.
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(static_cast<double>(color.redF())) +
           0.7152 * channel(static_cast<double>(color.greenF())) +
           0.0722 * channel(static_cast<double>(color.blueF()));
}

}  // namespace

QColor badgeInk(const QColor& fill) {
    // Contrast against black reaches 3 at a luminance of 0.1. Pure red, 0.2126, gives about 5.3
    // and takes black ink; pure blue, 0.0722, gives about 2.4 and takes white.
    const double blackContrast = (relativeLuminance(fill) + 0.05) / 0.05;
    return blackContrast >= kMinimumContrast ? QColor(Qt::black) : QColor(Qt::white);
}

QFont font(const AppTheme& theme, double pixelSize, QFont::Weight weight) {
    QFont result = theme.text[TextRole::bodyMedium].font;
    result.setPixelSize(qRound(pixelSize));
    result.setWeight(weight);
    result.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // The panel makes its fonts in each paint: kept loaded, the first paint of a warning after a
    // quiet spell finds them as the last one left them.
    return residentFont(result);
}

QFont badgeFont(const AppTheme& theme) {
    return font(theme, kBadgeTextSize, QFont::ExtraBold);
}

QSizeF badgeSize(const EewBadge& badge, const QFont& font) {
    const QFontMetricsF metrics(font);
    // Padding counts on both sides: text 40 wide makes a badge 56 wide.
    return {metrics.horizontalAdvance(badge.text) + 2 * kBadgePadX,
            metrics.height() + 2 * kBadgePadY};
}

void paintBadge(QPainter& painter, const QPointF& topLeft, const EewBadge& badge,
                const QFont& font) {
    // The size is measured again here, so callers must pass the font they used for their own
    // layout.
    const QRectF box(topLeft, badgeSize(badge, font));
    // Saved and restored so that the caller's pen, brush and font survive the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge.color);
    painter.drawRoundedRect(box, kBadgeRadius, kBadgeRadius);
    painter.setFont(font);
    painter.setPen(badgeInk(badge.color));
    painter.drawText(box, Qt::AlignCenter, badge.text);
    painter.restore();
}

}  // namespace varnek::eew_style
