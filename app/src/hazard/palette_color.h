#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

#include "hazard/jma_palette.h"

namespace varnek {

// An opaque colour from 0xRRGGBB, usable in constant tables.
constexpr QColor opaqueColor(QRgb rgb) {
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// "#RRGGBB" in upper case; the alpha is left out.
inline QString hexOf(const QColor& color) {
    return HexColorText(color.rgb()).toString();
}

}  // namespace varnek
