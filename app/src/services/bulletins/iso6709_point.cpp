#include "services/bulletins/iso6709_point.h"

#include <QList>

#include <cmath>

#include "services/bulletins/jma/jma_xml_dom.h"

namespace varnek::iso6709_point {
namespace {

bool isIso6709Digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Every signed number of the text, in order.
QList<double> signedNumbers(const QString& text) {
    QList<double> numbers;
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar sign = text.at(at);
        if ((sign != u'+' && sign != u'-') || at + 1 >= text.size() ||
            !isIso6709Digit(text.at(at + 1))) {
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        while (end < text.size() && isIso6709Digit(text.at(end))) {
            ++end;
        }
        if (end + 1 < text.size() && text.at(end) == u'.' && isIso6709Digit(text.at(end + 1))) {
            end += 2;
            while (end < text.size() && isIso6709Digit(text.at(end))) {
                ++end;
            }
        }
        if (const std::optional<double> number = jma_xml_dom::readNumber(text.mid(at, end - at))) {
            numbers.append(*number);
        }
        at = end;
    }
    return numbers;
}

// ddmm.mm as degrees, keeping the sign: south and west stay negative.
double fromDegreesMinutes(double value) {
    const double magnitude = std::abs(value);
    const double degrees = std::floor(magnitude / 100);
    const double converted = degrees + (magnitude - 100 * degrees) / 60;
    return value < 0 ? -converted : converted;
}

}  // namespace

std::optional<Iso6709Point> read(const QString& text) {
    const QList<double> numbers = signedNumbers(text);
    if (numbers.size() < 2) {
        return std::nullopt;
    }
    Iso6709Point point{numbers[0], numbers[1]};
    if (std::abs(point.latitude) > 90) {
        point.latitude = fromDegreesMinutes(point.latitude);
        point.longitude = fromDegreesMinutes(point.longitude);
    }
    if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude) ||
        std::abs(point.latitude) > 90 || std::abs(point.longitude) > 180) {
        return std::nullopt;
    }
    if (numbers.size() > 2) {
        point.depthKm = std::abs(numbers[2]) / 1000;
    }
    return point;
}

}  // namespace varnek::iso6709_point
