#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>

class QPainter;

namespace varnek {

// A pen and brush that are drawn anti-aliased: the map painters' two presets.
struct AaPaint {
    QPen pen;
    QBrush brush;

    // Sets the painter's pen, brush and anti-aliasing to this paint.
    void applyTo(QPainter& painter) const;
};

// Fills shapes with the colour; no outline.
AaPaint aaFill(const QColor& color);

// Strokes lines of the width in the colour, with round caps and joins; no fill.
AaPaint aaStroke(const QColor& color, double width);

}  // namespace varnek
