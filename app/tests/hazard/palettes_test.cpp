/*
 * Checks the tsunami and CENC intensity palettes, mainly for input outside their scales. The two
 * differ there: a tsunami rank off either end gets the strongest tone, while an intensity degree
 * is clamped to the nearer end. The choice between dark and light ink is tested for known tone
 * fills and for arbitrary colour text, including text that cannot be read as a colour.
 */
#include <gtest/gtest.h>

#include "hazard/cenc_palette.h"
#include "hazard/palette_color.h"
#include "hazard/tsunami_palette.h"

namespace varnek {
namespace {

using namespace tsunami_palette;
using namespace cenc_palette;

TEST(TsunamiPalette, RanksOutsideTheScaleGetTheStrongestTone) {
    EXPECT_EQ(tsunamiToneForRank(7).label, u"大津波警報");
    // A rank below the scale does not fall back to the weakest tone: -1 gives the major warning,
    // as 7 does, and not the cancelled tone of rank 0.
    EXPECT_EQ(tsunamiToneForRank(-1).label, u"大津波警報");
    EXPECT_EQ(tsunamiToneForRank(0).label, u"解除");
    const TsunamiTone& advisory = tsunamiToneForRank(2);
    EXPECT_EQ(advisory.rank, 2);
    EXPECT_EQ(hexOf(advisory.fill), QStringLiteral("#F5D000"));
    EXPECT_EQ(hexOf(tsunamiAccentForRank(3)), QStringLiteral("#FF9F0A"));
    EXPECT_EQ(tsunamiToneForRank(4).accentHex(), QStringLiteral("#FF5CA8"));
    EXPECT_EQ(tsunamiToneForRank(1).accentHex(), QStringLiteral("#A8D4FF"));
}

// A colour equal to a tone's fill takes that tone's ink, and anything else is judged by luminance.
// Luminance uses linearised channels, which is why the mid grey #808080 comes to 0.22 and not 0.5.
// Of the luminances listed, 0.34 still gets light ink and 0.79 dark.
TEST(TsunamiPalette, DarkInkByToneFirstThenByLuminance) {
    struct Case {
        const char* color;
        bool dark;
    };
    const Case cases[] = {
        {"#f5d000", true},   // the advisory fill, matched after upper-casing
        {"#C6006E", false},  // the major-warning fill: the tone says light ink
        {"#F57C00", true},   // the warning fill: the tone says dark ink...
        {"F57C00", false},   // ...but without "#" it is judged by luminance (0.34)
        {"#FFFFFF", true},   // luminance 1.0
        {"#FFF", false},     // not six digits: luminance 0
        {"#000000", false}, {"#808080", false},  // luminance 0.22
        {"#ZZFFFF", true},                       // the unreadable red pair counts as 0: 0.79
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(tsunamiUseDarkInk(QString::fromUtf8(c.color)), c.dark);
    }
}

// Values off the scale must match those at its ends: 0 gives the size of degree 1, and 40 that of
// degree 12. The label is clamped too, so 15 is shown as "12" and the original number is lost.
TEST(CencPalette, DegreesAreClampedToOneToTwelve) {
    EXPECT_DOUBLE_EQ(cencIconSize(0), 21.05);
    EXPECT_DOUBLE_EQ(cencIconSize(1), 21.05);
    EXPECT_DOUBLE_EQ(cencIconSize(12), 32.6);
    EXPECT_DOUBLE_EQ(cencIconSize(40), 32.6);
    EXPECT_DOUBLE_EQ(cencIconBorderWidth(-5), 1.13);
    EXPECT_DOUBLE_EQ(cencIconBorderWidth(12), 2.56);
    EXPECT_EQ(cencDegreeLabel(15), QStringLiteral("12"));
    EXPECT_EQ(cencDegreeLabel(-3), QStringLiteral("1"));
    EXPECT_EQ(cencDegreeLabel(7), QStringLiteral("7"));

    const CencIntensityTone& eight = cencToneForDegree(8);
    EXPECT_EQ(eight.degree, 8);
    EXPECT_EQ(eight.label, u"Ⅷ 度");
    EXPECT_EQ(hexOf(eight.fill), QStringLiteral("#D32F2F"));
    EXPECT_FALSE(eight.darkInk);
    EXPECT_EQ(cencToneForDegree(99).label, u"Ⅻ 度");
    EXPECT_EQ(cencToneForDegree(0).label, u"Ⅰ 度");
    EXPECT_EQ(hexOf(cencAccentForDegree(3)), QStringLiteral("#6B93E8"));
}

TEST(CencPalette, TonesRunThroughTheTwelveDegreesInOrder) {
    for (int degree = 1; degree <= 12; ++degree) {
        SCOPED_TRACE(degree);
        const CencIntensityTone& tone = cencToneForDegree(degree);
        EXPECT_EQ(tone.degree, degree);
        // U+2160 is the single character Ⅰ and the numerals up to Ⅻ follow it in order, so the
        // first character identifies the degree. Degree 12 gives U+216B. Labels spelled with Latin
        // letters such as "XII" would fail.
        EXPECT_EQ(tone.label.front().unicode(), 0x2160 + degree - 1);
        EXPECT_TRUE(tone.label.endsWith(u" 度"));
        EXPECT_EQ(tone.fill.alpha(), 255);
    }
}

}  // namespace
}  // namespace varnek
