#pragma once

class QColor;
class QWidget;

namespace varnek {

// Paints the card a detail page lays over its map: a rounded body of the colour over a soft
// shadow, from within the card's paintEvent.
void paintRaisedCard(QWidget& card, const QColor& color, double radius);

}  // namespace varnek
