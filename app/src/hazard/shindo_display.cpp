#include "hazard/shindo_display.h"

#include <cmath>

#include "models/earthquake_event.h"
#include "texts/formatting.h"
#include "theme/jma_palette.h"

namespace varnek {
namespace {

// Half away from zero, as a whole number ("0", never "-0").
QString roundedText(double value) {
    const double rounded = std::round(value);
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', 0);
}

}  // namespace

ShindoDisplay shindoDisplay(const EarthquakeEvent& event) {
    QString text = event.maxShindo;
    if (text.isEmpty() || text == u"-") {
        // An unknown estimate (NaN, infinite) is no estimate.
        text = formatting::isKnownNumber(event.maxEstimatedIntensity)
                   ? roundedText(*event.maxEstimatedIntensity)
                   : QStringLiteral("-");
    }
    const HexColorText* fill = jma_palette::kJmaColorHexByCode.find(text);
    return {fill ? fill->toString() : QStringLiteral("#444444"), text};
}

}  // namespace varnek
