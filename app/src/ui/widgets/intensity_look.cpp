/*
 * Turns a shindo display into text, fill and ink; the event overload builds the display first and
 * then takes the same path.
 */
#include "ui/widgets/intensity_look.h"

#include "hazard/shindo_display.h"
#include "io/hex_color.h"
#include "map/map_style.h"
#include "models/earthquake_event.h"

namespace varnek {

IntensityLook intensityLook(const ShindoDisplay& display) {
    return {display.text, colorFromHex(display.color), MapStyle::textColorForCode(display.text)};
}

IntensityLook intensityLook(const EarthquakeEvent& event) {
    return intensityLook(shindoDisplay(event));
}

}  // namespace varnek
