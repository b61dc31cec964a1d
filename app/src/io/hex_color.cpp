#include "io/hex_color.h"

namespace varnek {
namespace {

constexpr QRgb kUnknownColor = 0xFF444444;
constexpr qsizetype kMaxArgbDigits = 8;

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<QRgb> argbFromHexDigits(QStringView digits) {
    if (digits.isEmpty() || digits.size() > kMaxArgbDigits) {
        return std::nullopt;
    }
    QRgb value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c.unicode());
        if (digit < 0) {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<QRgb>(digit);
    }
    return value;
}

QColor colorFromHex(QStringView text) {
    // Six digits would get an "FF" alpha first; as every alpha is forced
    // opaque, reading the digits as they stand gives the same colour.
    const std::optional<QRgb> argb =
        argbFromHexDigits(text.startsWith(u'#') ? text.sliced(1) : text);
    return QColor::fromRgba(argb ? (*argb | 0xFF000000U) : kUnknownColor);
}

}  // namespace varnek
