/*
 * Finds the entry of a list of choices that fits a value, and gives a choice its icon name and its
 * text form. An exact match is tried first, with the nearest entry as the fallback.
 */
#include "hazard/shindo_choice.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "theme/jma_palette.h"

namespace varnek {

std::optional<QStringView> ShindoChoice::iconName() const {
    // Exactly -0.5 still gets an icon; only values below it have none.
    if (value < -0.5) {
        return std::nullopt;
    }
    return jma_palette::jmaToneForValue(value).code;
}

QString ShindoChoice::toString() const {
    // Whole values keep their ".0" so that 4 and 4.5 read alike.
    QString number = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Infinities, NaN and exponent forms are left as they are, since \".0\" would garble them.
    if (std::isfinite(value) && !number.contains(u'.') && !number.contains(u'e')) {
        number += QStringLiteral(".0");
    }
    return QStringLiteral("ShindoChoice(%1, %2)").arg(number, label);
}

ShindoChoice shindoChoiceOf(std::span<const ShindoChoice> choices, double value) {
    const auto exact = std::find_if(choices.begin(), choices.end(),
                                    [value](const ShindoChoice& c) { return c.value == value; });
    return exact != choices.end() ? *exact : nearestShindoChoice(choices, value);
}

ShindoChoice nearestShindoChoice(std::span<const ShindoChoice> choices, double value) {
    // Needed because std::min_element returns the end of an empty list, which must not be
    // dereferenced.
    if (choices.empty()) {
        return ShindoChoice{0.0, u""};
    }
    // Of equally near choices the earlier in the list wins: with 4 before 5, the value 4.5 gives
    // 4.
    const auto nearest = std::min_element(
        choices.begin(), choices.end(), [value](const ShindoChoice& a, const ShindoChoice& b) {
            return std::abs(a.value - value) < std::abs(b.value - value);
        });
    return *nearest;
}

}  // namespace varnek
