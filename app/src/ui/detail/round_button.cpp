/*
 * Paints a fixed-size icon button in layers: outlined surface, interaction feedback, then the icon
 * on top. Colours are read from the theme at each paint, so none are stored in the button.
 */
#include "ui/detail/round_button.h"

#include <QPainter>

#include "theme/material_icons.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr qreal kRoundButtonRadius = 12;
constexpr int kRoundButtonIconSize = 22;
constexpr double kDisabledOpacity = 0.38;

}  // namespace

RoundButton::RoundButton(QString icon, const QString& label, QWidget* parent)
    : Pressable(parent), m_icon(std::move(icon)) {
    setLabel(label);
    setFixedSize(kSize, kSize);
}

void RoundButton::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 pixel outline fills whole pixels: a 44 wide button gets a box from
    // 0.5 to 43.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme->colors.outlineVariant, 1));
    painter.setBrush(theme->colors.surface);
    painter.drawRoundedRect(box, kRoundButtonRadius, kRoundButtonRadius);
    paintInteraction(painter, box, kRoundButtonRadius);
    QColor icon = theme->colors.onSurface;
    if (!isEnabled()) {
        // Replaces the icon colour's alpha; the box and its outline keep their full colours.
        icon.setAlphaF(float(kDisabledOpacity));
    }
    material_icons::paint(painter, QRectF(rect()), m_icon, kRoundButtonIconSize, icon);
}

}  // namespace varnek
