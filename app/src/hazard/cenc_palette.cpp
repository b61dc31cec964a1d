/*
 * Serves the colours, labels and marker sizes of the intensity degrees, the colours from one
 * constant table. Each function goes through clampDegree, directly or by way of cencToneForDegree,
 * so 0 is treated as 1 and 15 as 12, and the table index stays in range.
 */
#include "hazard/cenc_palette.h"

#include <algorithm>
#include <array>

#include "hazard/palette_color.h"

namespace varnek::cenc_palette {
namespace {

constexpr QColor kDarkInk = opaqueColor(0x10131A);
constexpr QColor kLightInk = opaqueColor(0xFFFFFF);

// Rows are found by position, not by their degree field, so degree n must stay in row n - 1. The
// last field must agree with the ink chosen in the same row.
constexpr std::array<CencIntensityTone, 12> kTones{{
    {1, u"Ⅰ 度", opaqueColor(0xA8C6FF), kDarkInk, opaqueColor(0xA8C6FF), true},
    {2, u"Ⅱ 度", opaqueColor(0x7AA5F5), kDarkInk, opaqueColor(0x7AA5F5), true},
    {3, u"Ⅲ 度", opaqueColor(0x3F6BC4), kLightInk, opaqueColor(0x6B93E8), false},
    {4, u"Ⅳ 度", opaqueColor(0x4FBF8B), kDarkInk, opaqueColor(0x6FD3A5), true},
    {5, u"Ⅴ 度", opaqueColor(0x2E9E68), kDarkInk, opaqueColor(0x5CC492), true},
    {6, u"Ⅵ 度", opaqueColor(0xF2A63B), kDarkInk, opaqueColor(0xFFC46B), true},
    {7, u"Ⅶ 度", opaqueColor(0xE8642C), kDarkInk, opaqueColor(0xFF8A55), true},
    {8, u"Ⅷ 度", opaqueColor(0xD32F2F), kLightInk, opaqueColor(0xFF6B6B), false},
    {9, u"Ⅸ 度", opaqueColor(0xB0144F), kLightInk, opaqueColor(0xE84A80), false},
    {10, u"Ⅹ 度", opaqueColor(0x8B1FAF), kLightInk, opaqueColor(0xB857D6), false},
    {11, u"Ⅺ 度", opaqueColor(0x5C2BC0), kLightInk, opaqueColor(0x8D63E0), false},
    {12, u"Ⅻ 度", opaqueColor(0x2B1B7A), kLightInk, opaqueColor(0x6E5AC4), false},
}};

int clampDegree(int degree) {
    return std::clamp(degree, 1, 12);
}

}  // namespace

// The reference points into the static table and so stays valid.
const CencIntensityTone& cencToneForDegree(int degree) {
    return kTones[static_cast<std::size_t>(clampDegree(degree) - 1)];
}

QColor cencAccentForDegree(int degree) {
    return cencToneForDegree(degree).accent;
}

// Gives plain digits, unlike the table's label with its Roman numeral.
QString cencDegreeLabel(int degree) {
    return QString::number(clampDegree(degree));
}

double cencIconSize(int degree) {
    return 20.0 + 1.05 * clampDegree(degree);
}

double cencIconBorderWidth(int degree) {
    // Grows evenly from 1.13 for degree 1 to 2.56 for degree 12.
    return 1.0 + 0.13 * clampDegree(degree);
}

}  // namespace varnek::cenc_palette
