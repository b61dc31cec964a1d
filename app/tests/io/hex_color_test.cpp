/*
 * Pins down how colorFromHex reads hex text, with or without a leading #, and what it falls back
 * to.
 */
#include <gtest/gtest.h>

#include "io/hex_color.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

TEST(HexColor, ColorFromHexIsAlwaysOpaque) {
    struct Case {
        const char* text;
        QRgb argb;
    };
    // Eight digits are alpha first, and the alpha is dropped: 80FF0000 gives FFFF0000. Three
    // digits are a plain number, not CSS shorthand: FFF gives 000FFF.
    const Case cases[] = {
        {"#FF3B4D", 0xFFFF3B4D},   {"ff3b4d", 0xFFFF3B4D},   {"80FF0000", 0xFFFF0000},
        {"#00123456", 0xFF123456}, {"#FFF", 0xFF000FFF},     {"", 0xFF444444},
        {"#", 0xFF444444},         {"##FF0000", 0xFF444444}, {"red", 0xFF444444},
        {"0x123456", 0xFF444444},  {"-12345", 0xFF444444},   {" 123456", 0xFF444444},
        {"123456789", 0xFF444444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QColor color = colorFromHex(QString::fromUtf8(c.text));
        EXPECT_EQ(color.rgba(), c.argb);
    }
}

}  // namespace
}  // namespace varnek
