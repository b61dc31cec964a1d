#pragma once

class QPainter;
class QRectF;
class QWidget;

namespace varnek {

struct ColorScheme;

// What the floating map cards share: the raised surface, slightly see-through,
// inside a hairline border in the outline colour, with rounded corners.
inline constexpr double kMapCardRadius = 12;

void paintMapCardFrame(QPainter& painter, const QRectF& box, const ColorScheme& colors,
                       double fillOpacity, double borderOpacity);

// A card with nothing to show takes no space. A card without a parent is never
// shown from here: that would open it as a window of its own.
void showCardWhen(QWidget& card, bool visible);

}  // namespace varnek
