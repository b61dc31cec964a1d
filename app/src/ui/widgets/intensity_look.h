#pragma once

#include <QColor>
#include <QString>

namespace varnek {

struct EarthquakeEvent;
struct ShindoDisplay;

// How every panel and card shows an intensity: the class text on its fill, in
// the ink that reads on that fill.
struct IntensityLook {
    QString text;
    QColor fill;
    QColor ink;

    friend bool operator==(const IntensityLook&, const IntensityLook&) = default;
};

// The fill comes from the display's colour text ("#444444" when it names no
// colour); the ink from the class text, so an estimated "6" with no class fill
// still gets the ink of its approximate level.
IntensityLook intensityLook(const ShindoDisplay& display);
IntensityLook intensityLook(const EarthquakeEvent& event);

}  // namespace varnek
