#pragma once

#include <QDateTime>
#include <QString>

// Display texts of a date-time's own calendar fields (no zone conversion): the
// records keep their times already shifted to the zone they are shown in.
namespace varnek::calendar_text {

// "1970/01/01 08:00"; the year is not padded.
QString dateMinute(const QDateTime& time);
// "1970/01/01 08:00:00"; the year is not padded.
QString dateSecond(const QDateTime& time);
// "01/01 08:00".
QString monthDayMinute(const QDateTime& time);

}  // namespace varnek::calendar_text
