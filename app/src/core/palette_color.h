#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

namespace varnek {

// An opaque colour from 0xRRGGBB, usable in constant tables.
constexpr QColor opaqueColor(QRgb rgb) {
    return QColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

// "#RRGGBB" in upper case; the alpha is left out.
QString hexOf(const QColor& color);

}  // namespace varnek
