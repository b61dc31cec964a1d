#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

#include "theme/jma_palette.h"

namespace varnek {

// An opaque colour from 0xRRGGBB, usable in constant tables.
constexpr QColor opaqueColor(QRgb rgb) {
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// A colour channel value (0 up to below 2^31) rounded to the nearest integer, halves up,
// as std::lround does. Inline because rasters round four channels a pixel and the
// library call cost a third of the drawing; value - int(value) is exact in that range, so
// the half is compared exactly.
constexpr int roundChannel(double value) {
    const int whole = static_cast<int>(value);
    return value - whole >= 0.5 ? whole + 1 : whole;
}

// "#RRGGBB" in upper case; the alpha is left out.
inline QString hexOf(const QColor& color) {
    return HexColorText(color.rgb()).toString();
}

}  // namespace varnek
