/*
 * Formats a double by letting std::to_chars find the shortest round-trip digits and then placing
 * the decimal point itself. The scientific form is split into sign, digits and exponent, and the
 * size of the number picks one of three layouts. NaN and the infinities leave first, having no
 * digits to lay out.
 */
#include "io/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace varnek {

QString numberText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    // The shortest round-trip digits come from the scientific form, "-D.DDDe-XX"; they are laid
    // out again from their decimal exponent.
    std::array<char, 32> scientific{};
    // The longest result, such as -1.7976931348623157e+308, has 24 characters, so the buffer
    // cannot run out.
    const char* const end = std::to_chars(scientific.data(), scientific.data() + scientific.size(),
                                          value, std::chars_format::scientific)
                                .ptr;
    std::string_view written(scientific.data(), std::size_t(end - scientific.data()));
    std::string text;
    if (written.front() == '-') {
        text += '-';
        written.remove_prefix(1);
    }
    const std::size_t e = written.find('e');
    std::string digits;
    for (const char c : written.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    // from_chars accepts a minus but not a plus, so only a plus is skipped: "e+21" gives 21,
    // "e-07" gives -7.
    std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1),
                    written.data() + written.size(), exponent);
    const double magnitude = std::fabs(value);
    // Zero is below 1e-6 too, but must stay out of the exponent form; it ends in the last branch
    // as "0.0".
    if (magnitude != 0.0 && (magnitude >= 1e21 || magnitude < 1e-6)) {
        text += digits.front();
        if (digits.size() > 1) {
            text += '.';
            text.append(digits, 1);
        }
        text += exponent < 0 ? "e-" : "e+";
        text += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {  // 0.000DDD
        // 0.00025 has digits "25" and exponent -4, so three zeros go between the point and the
        // digits.
        text += "0.";
        text.append(std::size_t(-exponent - 1), '0');
        text += digits;
    } else {
        // Digits before the point. 1500 has digits "15" and exponent 3, so whole is 4 and two
        // zeros are added: "1500.0". 12.5 has "125" and whole 2, so the digits are split.
        const std::size_t whole = std::size_t(exponent) + 1;
        if (digits.size() <= whole) {
            text += digits;
            text.append(whole - digits.size(), '0');
            text += ".0";
        } else {
            text.append(digits, 0, whole);
            text += '.';
            text.append(digits, whole);
        }
    }
    return QString::fromLatin1(text);
}

}  // namespace varnek
