/*
 * Turns an acceleration into hex colour text: a scan of a sorted stop table finds the segment
 * holding the value, lerp_rgb blends the two ends of that segment, and hex_text formats the
 * result.
 */
#include "color/pga_color.h"

#include <array>

#include "color/rgb.h"

namespace varnek_core::color {

namespace {

struct RampStop {
    double pga_gal;
    Rgb rgb;
};

// Must stay in ascending order, because the scan settles on the first stop that is not below the
// value.
constexpr std::array<RampStop, 14> kRamp{{
    {0.02, {0, 6, 209}},
    {0.05, {0, 108, 202}},
    {0.1, {0, 205, 148}},
    {0.2, {26, 228, 82}},
    {0.5, {92, 246, 28}},
    {1, {179, 250, 12}},
    {2, {229, 232, 0}},
    {10, {255, 226, 0}},
    {20, {225, 180, 0}},
    {50, {255, 121, 0}},
    {100, {255, 75, 0}},
    {200, {255, 25, 0}},
    {500, {220, 0, 0}},
    {1000, {160, 0, 0}},
}};

Rgb ramp_rgb(double pga_gal) {
    if (pga_gal <= kRamp.front().pga_gal) {
        return kRamp.front().rgb;
    }
    for (std::size_t k = 1; k < kRamp.size(); ++k) {
        if (pga_gal <= kRamp[k].pga_gal) {
            const RampStop& lo = kRamp[k - 1];
            const RampStop& hi = kRamp[k];
            // For 15 gal the ends are 10 and 20, the fraction is 0.5 and the blend is (240, 203,
            // 0), "#F0CB00".
            return lerp_rgb(lo.rgb, hi.rgb, (pga_gal - lo.pga_gal) / (hi.pga_gal - lo.pga_gal));
        }
    }
    return kRamp.back().rgb;  // above the last stop, or NaN
}

}  // namespace

std::string pga_color(double pga_gal) {
    return hex_text(ramp_rgb(pga_gal));
}

}  // namespace varnek_core::color
