/*
 * Formats a date-time's own fields. The year is written as a plain number, so 987 stays "987",
 * where a yyyy pattern would give "0987".
 */
#include "models/calendar_text.h"

namespace varnek::calendar_text {

QString dateMinute(const QDateTime& time) {
    return QString::number(time.date().year()) + time.toString(QStringLiteral("/MM/dd HH:mm"));
}

QString dateSecond(const QDateTime& time) {
    return QString::number(time.date().year()) + time.toString(QStringLiteral("/MM/dd HH:mm:ss"));
}

QString monthDayMinute(const QDateTime& time) {
    return time.toString(QStringLiteral("MM/dd HH:mm"));
}

}  // namespace varnek::calendar_text
