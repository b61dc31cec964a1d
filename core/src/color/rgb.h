#pragma once

#include <cstdint>
#include <string>

namespace varnek_core::color {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb&) const = default;
};

// Per channel round((b - a) * t + a) with t clamped to 0..1; halves round away
// from zero.
Rgb lerp_rgb(Rgb a, Rgb b, double t);

// "#RRGGBB" with upper-case digits.
std::string hex_text(Rgb rgb);

}  // namespace varnek_core::color
