#pragma once

#include <QColor>
#include <QStringView>

#include <optional>

namespace varnek {

// An opaque colour from "#RRGGBB", "RRGGBB" or "AARRGGBB" text: the alpha is
// always forced opaque, and unreadable text gives #444444.
QColor colorFromHex(QStringView text);

// One to eight hexadecimal digits as they stand, as AARRGGBB; nothing for anything else (a
// sign, "0x", blanks).
std::optional<QRgb> argbFromHexDigits(QStringView digits);

}  // namespace varnek
