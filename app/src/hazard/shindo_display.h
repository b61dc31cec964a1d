#pragma once

#include <QString>

namespace varnek {

struct EarthquakeEvent;

// What an intensity badge shows: the class text on its fill colour.
struct ShindoDisplay {
    QString color{};  // "#RRGGBB"
    QString text{};

    friend bool operator==(const ShindoDisplay&, const ShindoDisplay&) = default;
};

// The class text, else the rounded estimate, else "-"; the fill is "#444444" when the text has
// no class colour.
ShindoDisplay shindoDisplay(const EarthquakeEvent& event);

}  // namespace varnek
