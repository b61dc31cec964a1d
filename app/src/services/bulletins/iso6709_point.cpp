/*
 * Turns a coordinate text into latitude, longitude and an optional depth. read passes the trimmed
 * text to signedNumbers, which cuts it at the signs, and then checks how many numbers came back. A
 * first number too large for a latitude sends both through fromDegreesMinutes, and the range check
 * runs last, on plain degrees. Blank text gives none; a failed check ends in refuse, which throws
 * with the text in the message.
 */
#include "services/bulletins/iso6709_point.h"

#include <QList>

#include <cmath>
#include <string>

#include "io/format_error.h"
#include "services/bulletins/jma/jma_xml_dom.h"

namespace varnek::iso6709_point {
namespace {

// Takes ASCII digits only; QChar::isDigit would also accept those of other scripts.
bool isIso6709Digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

[[noreturn]] void refuse(const QString& text, const char* why) {
    throw FormatError("JMA XML: coordinate " + text.toStdString() + " " + why);
}

// The signed numbers the text is made of, in order, with its closing "/" optional;
// none when anything else is in it.
std::optional<QList<double>> signedNumbers(const QString& text) {
    QList<double> numbers;
    qsizetype at = 0;
    const qsizetype end = text.endsWith(u'/') ? text.size() - 1 : text.size();
    while (at < end) {
        const QChar sign = text.at(at);
        if ((sign != u'+' && sign != u'-') || at + 1 >= end || !isIso6709Digit(text.at(at + 1))) {
            return std::nullopt;
        }
        qsizetype next = at + 1;
        while (next < end && isIso6709Digit(text.at(next))) {
            ++next;
        }
        if (next < end && text.at(next) == u'.') {
            if (next + 1 >= end || !isIso6709Digit(text.at(next + 1))) {
                return std::nullopt;
            }
            // Steps over the point and the digit just checked, so "+35." is refused while "+35.7"
            // goes on.
            next += 2;
            while (next < end && isIso6709Digit(text.at(next))) {
                ++next;
            }
        }
        const std::optional<double> number = jma_xml_dom::readNumber(text.mid(at, next - at));
        if (!number) {
            return std::nullopt;
        }
        numbers.append(*number);
        at = next;
    }
    return numbers;
}

// ddmm.mm as degrees, keeping the sign: south and west stay negative. None when the
// minutes are not below 60.
std::optional<double> fromDegreesMinutes(double value) {
    const double magnitude = std::abs(value);
    // 3530 gives 35 degrees and 30 minutes, so 35.5. The magnitude is split because floor on -35.3
    // would give 36 degrees.
    const double degrees = std::floor(magnitude / 100);
    const double minutes = magnitude - 100 * degrees;
    if (minutes >= 60) {
        return std::nullopt;
    }
    const double converted = degrees + minutes / 60;
    return value < 0 ? -converted : converted;
}

}  // namespace

std::optional<Iso6709Point> read(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QList<double>> numbers = signedNumbers(trimmed);
    if (!numbers || numbers->size() < 2 || numbers->size() > 3) {
        refuse(trimmed, "is not a point");
    }
    Iso6709Point point{numbers->at(0), numbers->at(1)};
    if (std::abs(point.latitude) > 90) {
        const std::optional<double> latitude = fromDegreesMinutes(point.latitude);
        const std::optional<double> longitude = fromDegreesMinutes(point.longitude);
        if (!latitude || !longitude) {
            refuse(trimmed, "has minutes of 60 or more");
        }
        point.latitude = *latitude;
        point.longitude = *longitude;
    }
    // A very long run of digits reads as infinity, which the conversion turns into NaN. NaN passes
    // both range comparisons, so finiteness is tested separately.
    if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude) ||
        std::abs(point.latitude) > 90 || std::abs(point.longitude) > 180) {
        refuse(trimmed, "is off the globe");
    }
    if (numbers->size() > 2) {
        // Metres to kilometres without the sign: -10000 becomes 10.
        point.depthKm = std::abs(numbers->at(2)) / 1000;
    }
    return point;
}

}  // namespace varnek::iso6709_point
