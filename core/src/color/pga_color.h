#pragma once

#include <string>

namespace varnek_core::color {

// Colour of a peak ground acceleration (gal) on a fourteen-stop ramp from
// 0.02 gal (deep blue) to 1000 gal (dark red), blended linearly between stops;
// "#RRGGBB" with upper-case digits. Beyond the last stop, and for NaN, dark red.
std::string pga_color(double pga_gal);

}  // namespace varnek_core::color
