/*
 * Masks off the alpha and pads to six digits, so pure blue gives "#0000FF".
 */
#include "core/palette_color.h"

namespace varnek {

QString hexOf(const QColor& color) {
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFFU, 6, 16, QLatin1Char('0')).toUpper();
}

}  // namespace varnek
