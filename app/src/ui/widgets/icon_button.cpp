/*
 * Paints an icon button in layers, later ones covering earlier ones: the hover, press and focus
 * marks from Pressable, the icon, and then the badge if its text is not empty. The setters store a
 * value and ask for a repaint; the fixed size means none of them disturbs the layout.
 */
#include "ui/widgets/icon_button.h"

#include <QPainter>

#include <algorithm>

#include "theme/material_icons.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

IconButton::IconButton(QString icon, const QString& label, QWidget* parent)
    : Pressable(parent), m_icon(std::move(icon)) {
    setLabel(label);
    setFixedSize(kSize, kSize);
}

void IconButton::setIcon(const QString& icon) {
    m_icon = icon;
    update();
}

void IconButton::setBadge(const QString& badge) {
    m_badge = badge;
    setAccessibleDescription(badge);
    update();
}

void IconButton::setInk(const QColor& ink) {
    m_ink = ink;
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    paintInteraction(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 10);
    material_icons::paint(painter, QRectF(rect()), m_icon, 22,
                          m_ink.value_or(theme->colors.onSurfaceVariant));
    if (m_badge.isEmpty()) {
        return;
    }
    QFont font = theme->text[TextRole::labelSmall].font;
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    constexpr qreal kBadgeHeight = 16;
    // The badge is never narrower than it is high, so a short text gets a circle: a text 5 wide
    // would need 13 and gets 16, while one 20 wide gets a pill of 28.
    const qreal badgeWidth = std::max(kBadgeHeight, metrics.horizontalAdvance(m_badge) + 8);
    const QRectF badge(width() - badgeWidth - 1, 2, badgeWidth, kBadgeHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme->colors.error);
    painter.drawRoundedRect(badge, kBadgeHeight / 2, kBadgeHeight / 2);
    painter.setPen(theme->colors.onError);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, m_badge);
}

}  // namespace varnek
