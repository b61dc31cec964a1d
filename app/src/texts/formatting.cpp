#include "texts/formatting.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

#include "clock/iso_time.h"

namespace varnek::formatting {

namespace {

// The calendar fields of an instant seen at a fixed offset from UTC.
std::optional<QDateTime> atOffset(const QString& text, int offsetHours) {
    const std::optional<qint64> ms = iso_time::parse(text);
    if (!ms) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc()).addSecs(offsetHours * 3600LL);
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
        return QString::number(value == 0 ? 0.0 : value, 'f', 0);
    }
    return QString::number(value, 'f', decimals);
}

bool isKnownNumber(std::optional<double> value) {
    return value.has_value() && std::isfinite(*value);
}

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
