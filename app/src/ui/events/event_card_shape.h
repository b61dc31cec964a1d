#pragma once

#include <QColor>

namespace varnek {

struct ColorScheme;

// The outline of a card: its corner radius and border.
struct CardShape {
    double radius = 0;
    QColor border;
    double borderWidth = 1;

    friend bool operator==(const CardShape&, const CardShape&) = default;
};

namespace event_panel {

// The earthquake list's cards: square corners and a hairline in the outline
// colour at 35 %, so that dense lists read as one column.
CardShape sharpCardShape(const ColorScheme& colors);

}  // namespace event_panel
}  // namespace varnek
