/*
 * Paints a card as two offset rounded rectangles, the shadow first so that the body covers most of
 * it.
 */
#include "ui/detail/raised_card.h"

#include <QPainter>
#include <QWidget>

namespace varnek {

void paintRaisedCard(QWidget& card, const QColor& color, double radius) {
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow under the raised card.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    // On a card 50 high the shadow spans y 2 to 50 and the body 0 to 48, which leaves a rim of 2
    // pixels.
    painter.drawRoundedRect(QRectF(card.rect()).adjusted(1, 2, -1, 0), radius, radius);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(card.rect()).adjusted(0, 0, 0, -2), radius, radius);
}

}  // namespace varnek
