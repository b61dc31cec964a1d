#include "clock/iso_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>

namespace varnek::iso_time {
namespace {

// The form format() writes, read without QDateTime: every emission of the aggregation reads
// the origin time of each listed event, and the general parser costs about a microsecond a
// time. Anything else, and any value this does not vouch for, goes to the general parser.
std::optional<qint64> parseWritten(const QString& text) {
    static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd.dddZ";
    constexpr qsizetype kLength = sizeof(kShape) - 1;
    if (text.size() != kLength) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < kLength; ++i) {
        const char16_t unit = text[i].unicode();
        const bool fits =
            kShape[i] == 'd' ? unit >= u'0' && unit <= u'9' : unit == char16_t(kShape[i]);
        if (!fits) {
            return std::nullopt;
        }
    }
    const auto number = [&text](qsizetype from, qsizetype digits) {
        int value = 0;
        for (qsizetype i = from; i < from + digits; ++i) {
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(unsigned(number(5, 2))),
                                           std::chrono::day(unsigned(number(8, 2)))};
    // Year 0, 24:00 and leap seconds are the general parser's to judge.
    if (year < 1 || !date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const qint64 days = std::chrono::sys_days(date).time_since_epoch().count();
    return ((days * 24 + hour) * 60 + minute) * 60'000 + qint64(second) * 1'000 + number(20, 3);
}

// The basic calendar date, YYYYMMDD, as the extended one the general parser reads: the date may
// stand alone or be followed by "T" or a space and a time.
QString withExtendedDate(const QString& text) {
    constexpr qsizetype kDigits = 8;
    if (text.size() < kDigits ||
        (text.size() > kDigits && text[kDigits] != u'T' && text[kDigits] != u' ')) {
        return text;
    }
    for (qsizetype i = 0; i < kDigits; ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return text;
        }
    }
    QString extended = text;
    extended.insert(6, u'-');
    extended.insert(4, u'-');
    return extended;
}

}  // namespace

QString format(qint64 epochMs) {
    return QDateTime::fromMSecsSinceEpoch(epochMs, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

std::optional<qint64> parse(const QString& text) {
    if (const std::optional<qint64> written = parseWritten(text)) {
        return written;
    }
    const QDateTime parsed =
        QDateTime::fromString(withExtendedDate(text.trimmed()), Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toMSecsSinceEpoch();
}

}  // namespace varnek::iso_time
