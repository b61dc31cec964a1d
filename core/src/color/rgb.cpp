#include "color/rgb.h"

#include <algorithm>
#include <cmath>

#include "num/saturate.h"

namespace varnek_core::color {

namespace {

std::uint8_t blend_channel(std::uint8_t a, std::uint8_t b, double t) {
    const double from = a;
    const double to = b;
    // round_to saturates, which is the clamp to 0..255 (and NaN gives 0).
    return num::round_to<std::uint8_t>((to - from) * t + from);
}

}  // namespace

Rgb lerp_rgb(Rgb a, Rgb b, double t) {
    // std::clamp would pass a NaN through; fmin/fmax settle it at 0.
    const double fraction = std::fmin(std::fmax(t, 0.0), 1.0);
    return {blend_channel(a.red, b.red, fraction), blend_channel(a.green, b.green, fraction),
            blend_channel(a.blue, b.blue, fraction)};
}

std::string hex_text(Rgb rgb) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (const std::uint8_t channel : {rgb.red, rgb.green, rgb.blue}) {
        text.push_back(kDigits[channel >> 4]);
        text.push_back(kDigits[channel & 0x0F]);
    }
    return text;
}

}  // namespace varnek_core::color
