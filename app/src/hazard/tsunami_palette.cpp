/*
 * Holds the fixed tone table and answers lookups by rank or by fill colour. A rank is turned into
 * a table index, and the accent lookup goes through the same path. The ink choice first looks for
 * the colour among the table's fills and computes a luminance only when none matches. The table is
 * constant, so a returned reference stays valid while the program runs.
 */
#include "hazard/tsunami_palette.h"

#include <array>
#include <cmath>

#include "hazard/palette_color.h"

namespace varnek::tsunami_palette {
namespace {

// Strongest first.
constexpr std::array<TsunamiTone, 5> kTones{{
    {4, u"大津波警報", opaqueColor(0xC6006E), opaqueColor(0xFFFFFF), opaqueColor(0xFF5CA8), false},
    {3, u"津波警報", opaqueColor(0xF57C00), opaqueColor(0x16181B), opaqueColor(0xFF9F0A), true},
    {2, u"津波注意報", opaqueColor(0xF5D000), opaqueColor(0x16181B), opaqueColor(0xFFE04D), true},
    {1, u"津波予報", opaqueColor(0x8EC5FF), opaqueColor(0x16181B), opaqueColor(0xA8D4FF), true},
    {0, u"解除", opaqueColor(0x6E7681), opaqueColor(0xFFFFFF), opaqueColor(0x9AA0A6), false},
}};

constexpr double kDarkInkLuminance = 0.42;

// A channel written as two hexadecimal digits; an unreadable pair counts as 0.
int channel(QStringView pair) {
    bool ok = false;
    const int value = pair.toInt(&ok, 16);
    return ok ? value : 0;
}

double linear(int value) {
    const double c = value / 255.0;
    // Undoes the sRGB curve: 0 gives 0 and 255 gives 1, with a straight segment for the darkest
    // values.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG relative luminance of "#RRGGBB"; 0 for text that is not six digits long.
double relativeLuminance(const QString& colorText) {
    QString digits = colorText;
    digits.remove(u'#');
    if (digits.size() != 6) {
        return 0.0;
    }
    const QStringView view(digits);
    return 0.2126 * linear(channel(view.sliced(0, 2))) +
           0.7152 * linear(channel(view.sliced(2, 2))) +
           0.0722 * linear(channel(view.sliced(4, 2)));
}

}  // namespace

const TsunamiTone& tsunamiToneForRank(int rank) {
    if (rank < 0 || rank > 4) {
        return kTones.front();
    }
    // The table runs from rank 4 down to rank 0, so rank 3 is element 1. Reordering the table
    // would break this.
    return kTones[static_cast<std::size_t>(4 - rank)];
}

QColor tsunamiAccentForRank(int rank) {
    return tsunamiToneForRank(rank).accent;
}

bool tsunamiUseDarkInk(const QString& colorText) {
    const QString upper = colorText.toUpper();
    for (const TsunamiTone& tone : kTones) {
        if (upper == hexOf(tone.fill)) {
            return tone.darkInk;
        }
    }
    // Text that is not six digits long has luminance 0, which is below the limit, so it gets light
    // ink.
    return relativeLuminance(colorText) > kDarkInkLuminance;
}

}  // namespace varnek::tsunami_palette

namespace varnek {

QString TsunamiTone::accentHex() const {
    return hexOf(accent);
}

}  // namespace varnek
