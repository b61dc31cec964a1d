/*
 * Paints the rounded panel behind a map card and switches a card's visibility, leaving the
 * caller's painter state as it was.
 */
#include "ui/shindo/map_card_frame.h"

#include <QPainter>
#include <QWidget>

#include "theme/app_theme.h"

namespace varnek {

void paintMapCardFrame(QPainter& painter, const QRectF& box, const ColorScheme& colors,
                       double fillOpacity, double borderOpacity) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(colors.outline, borderOpacity), 1));
    painter.setBrush(withOpacity(colors.surfaceContainerHigh, fillOpacity));
    // The one-pixel pen straddles its path, so the half-pixel inset keeps the whole border inside
    // box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kMapCardRadius, kMapCardRadius);
    painter.restore();
}

void showCardWhen(QWidget& card, bool visible) {
    if (!visible) {
        card.hide();
    } else if (card.parentWidget() != nullptr) {
        card.show();
    }
}

}  // namespace varnek
