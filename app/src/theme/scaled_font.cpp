/*
 * Scales whichever size the font carries, pixels or points; pixel sizes stay whole and at least 1:
 * 13 times 1.5 gives 20.
 */
#include "theme/scaled_font.h"

#include <algorithm>
#include <cmath>

namespace varnek {

QFont scaledFont(QFont font, double factor) {
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    } else if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * factor);
    }
    return font;
}

}  // namespace varnek
