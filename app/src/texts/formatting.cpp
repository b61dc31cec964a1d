/*
 * Turns numbers and date-time texts into the strings the interface shows. Number routines replace
 * NaN and infinity with a placeholder, while time routines return text they cannot parse as it
 * came. Times go through one path: parse to UTC milliseconds, shift by a fixed offset, then read
 * the calendar fields.
 */
#include "texts/formatting.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "clock/iso_time.h"

namespace varnek::formatting {

namespace {

// The calendar fields of an instant seen at a fixed offset from UTC.
std::optional<QDateTime> atOffset(const QString& text, int offsetHours) {
    const std::optional<qint64> ms = iso_time::parse(text);
    if (!ms) {
        return std::nullopt;
    }
    // The hours are added to a UTC date-time, so only its calendar fields are meaningful; as an
    // instant it is off by the offset.
    return QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc()).addSecs(offsetHours * 3600LL);
}

// Adds one to the last digit of a text of decimal digits, carrying to the left.
void incrementDigits(std::string& digits) {
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return;
        }
        *digit = '0';
    }
    // Reached only when every digit was 9: "99" has become "00" and now reads "100".
    digits.insert(digits.begin(), '1');
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString formatNumber(double value, int decimals) {
    if (!std::isfinite(value)) {
        return QStringLiteral("不明");
    }
    if (value == std::trunc(value)) {
        // Replaces negative zero with plain zero, which would otherwise print a minus sign.
        return QString::number(value == 0 ? 0.0 : value, 'f', 0);
    }
    return QString::number(value, 'f', decimals);
}

bool isKnownNumber(std::optional<double> value) {
    return value.has_value() && std::isfinite(*value);
}

QString fixedDecimals(double value, int decimals) {
    if (!std::isfinite(value)) {
        return QStringLiteral("\u2014");
    }
    decimals = std::max(decimals, 0);
    // A double's exact decimal expansion ends within 1074 places; its integer part has at most
    // 309 digits.
    constexpr int kExactPlaces = 1074;
    // The absolute value is written, so no room for a sign is needed.
    std::array<char, 309 + 1 + kExactPlaces + 1> exact{};
    const std::to_chars_result written =
        std::to_chars(exact.data(), exact.data() + exact.size(), std::fabs(value),
                      std::chars_format::fixed, kExactPlaces);
    // to_chars writes no terminating null, so the length comes from its end pointer.
    const std::string_view text(exact.data(), written.ptr - exact.data());
    const std::size_t point = text.find('.');
    const std::string_view fraction = text.substr(point + 1);
    std::string kept(text.substr(0, point));
    const std::size_t keptDecimals = std::min<std::size_t>(decimals, fraction.size());
    kept.append(fraction.substr(0, keptDecimals));
    // Pads with zeros when more places are asked for than the expansion has.
    kept.append(static_cast<std::size_t>(decimals) - keptDecimals, '0');
    // The expansion is exact, so the first dropped digit alone decides. 9.96875 to one decimal
    // keeps "99", drops from '6' on, and becomes "100", which reads "10.0".
    if (static_cast<std::size_t>(decimals) < fraction.size() && fraction[decimals] >= '5') {
        incrementDigits(kept);
    }
    const bool zero = kept.find_first_not_of('0') == std::string::npos;
    if (decimals > 0) {
        // Counted from the right, because a carry may have lengthened the integer part.
        kept.insert(kept.size() - decimals, 1, '.');
    }
    if (value < 0 && !zero) {
        kept.insert(kept.begin(), '-');
    }
    return QString::fromLatin1(kept);
}

// The shift may change the date: 15:00 UTC on 31 December shows as 00:00 on 1 January of the next
// year.
QString formatJstDateTime(const QString& text) {
    const std::optional<QDateTime> jst = atOffset(text, 9);
    if (!jst) {
        return text;
    }
    const QDate date = jst->date();
    const QTime time = jst->time();
    return QString::number(date.year()) + QLatin1Char('/') + twoDigits(date.month()) +
           QLatin1Char('/') + twoDigits(date.day()) + QLatin1Char(' ') + twoDigits(time.hour()) +
           QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':') +
           twoDigits(time.second());
}

// Leaves out the year and the seconds.
QString formatEventTime(const QString& text) {
    const std::optional<QDateTime> cst = atOffset(text, 8);
    if (!cst) {
        return text;
    }
    return twoDigits(cst->date().month()) + QLatin1Char('/') + twoDigits(cst->date().day()) +
           QLatin1Char(' ') + twoDigits(cst->time().hour()) + QLatin1Char(':') +
           twoDigits(cst->time().minute());
}

}  // namespace varnek::formatting
