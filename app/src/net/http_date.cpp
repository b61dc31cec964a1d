/*
 * Turns an HTTP date into epoch milliseconds by trying three anchored patterns in turn. A match
 * hands its captures to toEpochMs(), which rejects values that fit the pattern but name no real
 * date or time. The weekday must be a known name but is not compared with the date.
 */
#include "net/http_date.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

namespace varnek::http_date {

namespace {

int monthOf(const QString& name) {
    static const QStringList kMonths = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // An unknown name gives -1 + 1 = 0, a month QDate rejects; "Nov", at index 10, gives 11.
    return static_cast<int>(kMonths.indexOf(name)) + 1;
}

std::optional<qint64> toEpochMs(int year, const QString& month, int day, int hour, int minute,
                                int second) {
    const QDate date(year, monthOf(month), day);
    const QTime time(hour, minute, second);
    // The patterns only count digits, so 31 Feb, hour 24 or second 60 gets this far and is stopped
    // here.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
}

}  // namespace

std::optional<qint64> parse(const QString& text) {
    static const QString kTime = QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)");
    static const QString kMonth = QStringLiteral("([A-Z][a-z][a-z])");
    // Sun, 06 Nov 1994 08:49:37 GMT
    static const QRegularExpression kFixdate(
        QStringLiteral("^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\\d\\d) %1 (\\d{4}) %2 GMT$")
            .arg(kMonth, kTime));
    // Sunday, 06-Nov-94 08:49:37 GMT
    static const QRegularExpression kRfc850(
        QStringLiteral("^(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), "
                       "(\\d\\d)-%1-(\\d\\d) %2 GMT$")
            .arg(kMonth, kTime));
    // Sun Nov  6 08:49:37 1994
    static const QRegularExpression kAsctime(
        QStringLiteral("^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun) %1 ([ \\d]\\d) %2 (\\d{4})$")
            .arg(kMonth, kTime));

    // The sample above captures 06, Nov, 1994, 08, 49 and 37, which gives 784111777000.
    if (const auto match = kFixdate.match(text); match.hasMatch()) {
        return toEpochMs(match.captured(3).toInt(), match.captured(2), match.captured(1).toInt(),
                         match.captured(4).toInt(), match.captured(5).toInt(),
                         match.captured(6).toInt());
    }
    if (const auto match = kRfc850.match(text); match.hasMatch()) {
        // Two-digit years: 70 to 99 are the 1900s, the rest the 2000s.
        const int shortYear = match.captured(3).toInt();
        // 94 becomes 1994, while 69 becomes 2069.
        return toEpochMs(shortYear >= 70 ? 1900 + shortYear : 2000 + shortYear, match.captured(2),
                         match.captured(1).toInt(), match.captured(4).toInt(),
                         match.captured(5).toInt(), match.captured(6).toInt());
    }
    // The month comes first and the year last here, so the group numbers differ from the two forms
    // above.
    if (const auto match = kAsctime.match(text); match.hasMatch()) {
        return toEpochMs(match.captured(6).toInt(), match.captured(1),
                         match.captured(2).trimmed().toInt(), match.captured(3).toInt(),
                         match.captured(4).toInt(), match.captured(5).toInt());
    }
    return std::nullopt;
}

}  // namespace varnek::http_date
