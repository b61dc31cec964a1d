/*
 * Converts between sRGB and the lightness, chroma and hue form of CIE Lab, and derives tones of
 * one hue at different lightnesses. fromColor() goes through linear light and XYZ to Lab; tone()
 * goes back through linearRgb(), which returns nothing for a colour outside sRGB, and in that case
 * searches for a smaller chroma that fits.
 */
#include "theme/tonal_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace varnek {

namespace {

// D65 white point of CIE XYZ, with Y = 1.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;
// As exact fractions, these make the two branches of labF() meet without a jump: at kEpsilon both
// give 6/29.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;
constexpr double kDegrees = 180.0 / std::numbers::pi;

using Vec3 = std::array<double, 3>;

double toLinear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double fromLinear(double linear) {
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

double labF(double t) {
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labFInverse(double f) {
    const double cubed = f * f * f;
    return cubed > kEpsilon ? cubed : (116.0 * f - 16.0) / kKappa;
}

// Linear sRGB of an LCh colour; none when it lies outside the sRGB gamut.
std::optional<Vec3> linearRgb(double lightness, double chroma, double hue) {
    // The hue is in degrees, and dividing by kDegrees turns it into radians: 180 becomes pi.
    const double a = chroma * std::cos(hue / kDegrees);
    const double b = chroma * std::sin(hue / kDegrees);
    const double fy = (lightness + 16.0) / 116.0;
    const double x = kWhiteX * labFInverse(fy + a / 500.0);
    const double y = kWhiteY * labFInverse(fy);
    const double z = kWhiteZ * labFInverse(fy - b / 200.0);
    const Vec3 rgb{3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                   -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                   0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
    // Rounding can push white or a pure primary slightly past 0 or 1; without the slack such
    // colours would count as outside the gamut.
    constexpr double kSlack = 1e-6;
    for (double channel : rgb) {
        if (channel < -kSlack || channel > 1.0 + kSlack) {
            return std::nullopt;
        }
    }
    return rgb;
}

QColor toColor(const Vec3& linear) {
    auto channel = [](double value) {
        // The clamp removes what the slack in linearRgb() let through, so the result stays within
        // 0..255.
        return static_cast<int>(std::lround(std::clamp(fromLinear(value), 0.0, 1.0) * 255.0));
    };
    return QColor(channel(linear[0]), channel(linear[1]), channel(linear[2]));
}

}  // namespace

LchColor LchColor::fromColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    const double r = toLinear(static_cast<double>(rgb.redF()));
    const double g = toLinear(static_cast<double>(rgb.greenF()));
    const double b = toLinear(static_cast<double>(rgb.blueF()));
    // Relative to the white point, white gives about 1 for x, y and z, hence lightness 116 - 16 =
    // 100 and a chroma near 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kWhiteX;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kWhiteY;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kWhiteZ;
    const double lightness = 116.0 * labF(y) - 16.0;
    const double labA = 500.0 * (labF(x) - labF(y));
    const double labB = 200.0 * (labF(y) - labF(z));
    double hue = std::atan2(labB, labA) * kDegrees;
    // atan2 yields -180..180 degrees; -30 becomes 330.
    if (hue < 0) {
        hue += 360.0;
    }
    return LchColor{lightness, std::hypot(labA, labB), hue};
}

QColor TonalPalette::tone(double tone) const {
    const double lightness = std::clamp(tone, 0.0, 100.0);
    if (auto rgb = linearRgb(lightness, m_chroma, m_hue)) {
        return toColor(*rgb);
    }
    // The greatest chroma the gamut allows at this lightness and hue; grey always fits.
    double inside = 0;
    double outside = m_chroma;
    // Bisection: inside stays a chroma that fits and outside one that does not. After 32 halvings
    // a starting gap of 100 is below a millionth.
    for (int step = 0; step < 32; ++step) {
        const double middle = (inside + outside) / 2;
        if (linearRgb(lightness, middle, m_hue)) {
            inside = middle;
        } else {
            outside = middle;
        }
    }
    // Dereferenced without a check because inside is either 0 or a chroma linearRgb() has just
    // accepted for this lightness and hue.
    return toColor(*linearRgb(lightness, inside, m_hue));
}

}  // namespace varnek
