/*
 * Reads a map colour back to an intensity and an acceleration. The colour is split into hue,
 * saturation and brightness, colours off the scale drop to position 0, and one of three fits turns
 * the rest into a position. That one position then gives both results, linearly for intensity and
 * as a power of ten for acceleration.
 */
#include "seismic/knet_color.h"

#include <algorithm>
#include <cmath>

namespace varnek_core::seismic::forecast {

namespace {

constexpr double kChannelScale = 255.0;
constexpr double kHueTolerance = 2.220446049250313e-16;
constexpr double kLeastBrightness = 0.1;
constexpr double kLeastSaturation = 0.75;
constexpr double kUpperHueBound = 0.1476;
constexpr double kLowerHueBound = 0.001;

// Hue in sextants (0 <= h < 6) of an RGB colour with brightness v, minimum m.
double hue_sextant(double r, double g, double b, double v, double m) {
    if (v == m) {
        return 0.0;
    }
    const double chroma = v - m;
    if (std::fabs(v - r) < kHueTolerance) {
        // Adding 6 when blue exceeds green keeps the hue from going negative.
        return (g - b) / chroma + (g < b ? 6.0 : 0.0);
    }
    if (std::fabs(v - g) < kHueTolerance) {
        return (b - r) / chroma + 2.0;
    }
    return (r - g) / chroma + 4.0;
}

// Polynomial fits of the scale position over the hue (yellow to blue side and
// orange side) and over the brightness (the reds, whose hue is 0).
double fit_a(double h) {
    return 3.2217 - 40.27 * h + 234.65 * std::pow(h, 2) - 709.95 * std::pow(h, 3) +
           1142.6 * std::pow(h, 4) - 916.05 * std::pow(h, 5) + 280.31 * std::pow(h, 6);
}

double fit_b(double h) {
    return 0.9033 - 2.481 * h + 6.753 * std::pow(h, 2) - 49.32 * std::pow(h, 3) +
           151.4 * std::pow(h, 4);
}

double fit_c(double v) {
    return 1.2236 - 0.3282 * v - 0.005171 * std::pow(v, 2);
}

}  // namespace

double color_to_position(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const double r = red / kChannelScale;
    const double g = green / kChannelScale;
    const double b = blue / kChannelScale;
    const double v = std::max({r, g, b});
    const double m = std::min({r, g, b});
    const double h = hue_sextant(r, g, b, v, m);
    // The brightness test must come first: it stops black before the saturation divides by v.
    if (!(v > kLeastBrightness) || v == 0.0 || !((v - m) / v > kLeastSaturation)) {
        return 0.0;
    }
    const double hue = h / 6.0;
    double position = 0.0;
    if (hue > kUpperHueBound) {
        position = fit_a(hue);
    } else if (hue > kLowerHueBound) {
        position = fit_b(hue);
    } else {
        // Pure red has v = 1 and lands at about 0.89, and darker reds land higher.
        position = fit_c(v);
    }
    return std::max(position, 0.0);
}

ShindoPga knet_color_to_shindo_pga(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const double position = color_to_position(red, green, blue);
    // Position 0.5 gives intensity 2 and about 3.16 gal. A colour off the scale gives -3 and 0.01
    // gal, the same as the scale's lower end.
    return {position * 10.0 - 3.0, std::pow(10.0, position * 5.0 - 2.0)};
}

}  // namespace varnek_core::seismic::forecast
