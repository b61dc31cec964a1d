/*
 * Maps shaking values to colours by straight-line blending between fixed stops. shakemapPixel
 * joins the parts: MMI values go straight to their ramp, other metrics first through
 * shakemapScaleT to a position from 0 to 1, and weak shaking fades out through the alpha.
 */
#include "hazard/shakemap_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "hazard/palette_color.h"

namespace varnek::shakemap_palette {
namespace {

// MMI classes I to X.
constexpr std::array<quint32, 10> kMmiStops{0xFFFFFF, 0xBFCCFF, 0xA0E6FF, 0x80FFFF, 0x7AFF93,
                                            0xFFFF00, 0xFFC800, 0xFF9100, 0xFF0000, 0xC80000};
// t = 0, 0.25, 0.5, 0.75, 1.
constexpr std::array<quint32, 5> kPlasmaStops{0x0D0887, 0x7E03A8, 0xCC4778, 0xF89540, 0xF0F921};

constexpr double kMaxAlpha = 205.0;

// Blends each channel on its own: halfway from 0x00 to 0xFF is 127.5, rounded to 128.
quint32 lerpRgb(quint32 a, quint32 b, double t) {
    quint32 rgb = 0;
    for (const int shift : {16, 8, 0}) {
        const double from = (a >> shift) & 0xFFU;
        const double to = (b >> shift) & 0xFFU;
        rgb |= static_cast<quint32>(roundChannel(from + (to - from) * t)) << shift;
    }
    return rgb;
}

// Piecewise-linear colour at v >= 0, where stop i sits at v = i.
template <std::size_t N>
quint32 rampRgb(const std::array<quint32, N>& stops, double v) {
    const auto i = static_cast<std::size_t>(v);
    // At the last stop there is no next one to blend with.
    if (i >= N - 1) {
        return stops.back();
    }
    return lerpRgb(stops[i], stops[i + 1], v - static_cast<double>(i));
}

int alphaOf(double strength) {
    return roundChannel(std::clamp(strength, 0.0, 1.0) * kMaxAlpha);
}

}  // namespace

QColor mmiFill(int mmiClass) {
    const quint32 rgb = kMmiStops[static_cast<std::size_t>(std::clamp(mmiClass, 1, 10) - 1)];
    return opaqueColor(rgb);
}

quint32 mmiRgb(double mmi) {
    // NaN passes through std::clamp unchanged, and converting it to an index would be undefined.
    if (std::isnan(mmi)) {
        return kMmiStops.front();
    }
    return rampRgb(kMmiStops, std::clamp(mmi - 1.0, 0.0, 9.0));
}

quint32 plasmaRgb(double t) {
    if (std::isnan(t)) {
        return kPlasmaStops.front();
    }
    return rampRgb(kPlasmaStops, std::clamp(t, 0.0, 1.0) * 4.0);
}

double shakemapScaleT(ShakemapMetric metric, double value) {
    if (std::isnan(value) || value <= 0.0) {
        return 0.0;
    }
    const double top = metric == ShakemapMetric::pgv ? 2.0 : 2.3;
    // A PGV of 10 gives (1 + 1) / (2 + 1), about 0.67.
    return std::clamp((std::log10(value) + 1.0) / (top + 1.0), 0.0, 1.0);
}

ShakemapPixel shakemapPixel(ShakemapMetric metric, double value) {
    if (std::isnan(value)) {
        return {0, 0};
    }
    if (metric == ShakemapMetric::mmi) {
        // Invisible up to 1.5 and at full alpha from 3; 2.25 gives half of 205, rounded to 103.
        return {alphaOf((value - 1.5) / 1.5), mmiRgb(value)};
    }
    const double t = shakemapScaleT(metric, value);
    // Fades in between the scale positions 0.03 and 0.2.
    return {alphaOf((t - 0.03) / 0.17), plasmaRgb(t)};
}

}  // namespace varnek::shakemap_palette
