/*
 * Sizes and paints one pressable row, an icon beside a title with an optional second line.
 * sizeHint and paintEvent share the constants below, so changing one moves the measured size and
 * the drawing together. The press itself comes from the base class; this code adds only the
 * content.
 */
#include "ui/account/account_item.h"

#include <QPainter>

#include <algorithm>

#include "theme/material_icons.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr int kItemIconSize = 24;
constexpr int kItemIconGap = 16;
constexpr int kItemPadding = 12;

}  // namespace

AccountItem::AccountItem(const QString& icon, const QString& title, const QString& subtitle,
                         QWidget* parent)
    : Pressable(parent), m_icon(icon), m_title(title), m_subtitle(subtitle) {
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only the title counts for the width, so at that width a longer subtitle is elided. With a line
// height of 16, one line needs 16 + 24 = 40 and is raised to 48, while two lines take 56.
QSize AccountItem::sizeHint() const {
    const QFontMetrics metrics(font());
    const int lines = m_subtitle.isEmpty() ? 1 : 2;
    return {kItemIconSize + kItemIconGap + 2 * kItemPadding + metrics.horizontalAdvance(m_title),
            std::max(48, lines * metrics.height() + 2 * kItemPadding)};
}

void AccountItem::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInteraction(painter, QRectF(rect()), 8);
    // Set after the interaction layer is painted, so a disabled row dims only its icon and text.
    if (!isEnabled()) {
        painter.setOpacity(0.38);
    }
    const QRectF iconBox(kItemPadding, (height() - kItemIconSize) / 2.0, kItemIconSize,
                         kItemIconSize);
    material_icons::paint(painter, iconBox, m_icon, kItemIconSize, theme->colors.onSurfaceVariant);
    const QRectF textBox = QRectF(rect()).adjusted(kItemPadding + kItemIconSize + kItemIconGap,
                                                   kItemPadding, -kItemPadding, -kItemPadding);
    const QFontMetrics metrics(font());
    painter.setFont(font());
    painter.setPen(theme->colors.onSurface);
    if (m_subtitle.isEmpty()) {
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(m_title, Qt::ElideRight, int(textBox.width())));
        return;
    }
    // Both lines share one box, pinned to its top and bottom edges; at the hinted height they fit
    // without overlapping.
    painter.drawText(textBox, Qt::AlignTop | Qt::AlignLeft,
                     metrics.elidedText(m_title, Qt::ElideRight, int(textBox.width())));
    painter.setPen(theme->colors.onSurfaceVariant);
    painter.drawText(textBox, Qt::AlignBottom | Qt::AlignLeft,
                     metrics.elidedText(m_subtitle, Qt::ElideRight, int(textBox.width())));
}

}  // namespace varnek
