#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace varnek_core::color {

// What every lookup that finds nothing answers.
inline constexpr std::string_view kDefaultColor = "#444444";

// Colour of each JMA intensity class text ("1" ... "7"; there is none for "0").
std::map<std::string, std::string> jma_colors();

// The class's colour, or kDefaultColor for any other text (also "0" and "5弱").
std::string jma_color(std::string_view jma_class);

// Colour of each intensity level 0 to 12.
std::map<std::int32_t, std::string> intensity_colors();

// Levels outside 0..12 take the colour of the nearest end.
std::string intensity_color(std::int32_t level);

}  // namespace varnek_core::color
