#pragma once

class QColor;
class QWidget;

namespace varnek {

// Paints the card a detail page lays over its map: a rounded body of the colour over a soft
// shadow, from within the card's paintEvent.
void paintRaisedCard(QWidget& card, const QColor& color, double radius);

// Puts the next card (or none) in the slot. The old card hides at once and is deleted later:
// it may be the one whose click led here.
void replaceOverlay(QWidget*& slot, QWidget* next);

}  // namespace varnek
