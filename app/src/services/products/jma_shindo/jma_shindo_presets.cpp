/*
 * Turns a preset into a full query in two steps. shapeOf picks what differs between presets, which
 * is the start, the lowest magnitude, the intensity code, the sort and the count mode;
 * jmaShindoPresetQuery then adds the end and the bounds that all presets share.
 */
#include "services/products/jma_shindo/jma_shindo_presets.h"

#include <QDate>
#include <QTime>

#include "services/products/jma_shindo/jma_shindo_service.h"

namespace varnek {
namespace {

// Six days back and the end's own day together cover seven calendar days.
constexpr qint64 kSixDaysSeconds = 518'400;
// In the same way, 29 days back cover thirty calendar days.
constexpr qint64 kTwentyNineDaysSeconds = 2'505'600;
// Every preset spans the whole range of the other filters.
constexpr double kPresetMaxMagnitude = 9.9;
constexpr qint64 kPresetMaxDepthKm = 999;
const QTime kPresetEndOfDay(23, 59);

// shapeOf fills this by position and leaves out trailing members that keep their defaults, so
// reordering the members changes the presets.
struct PresetShape {
    QDateTime from;
    double minMag = 0.0;
    QString maxInt = QStringLiteral("1");
    JmaShindoSort sort = JmaShindoSort::newest;
    JmaShindoComp comp = JmaShindoComp::automatic;
};

QDateTime startOfDayBefore(const QDateTime& end, qint64 seconds) {
    // The time of day is dropped after the subtraction: an end of 2024-05-10 14:30 less six days
    // gives 2024-05-04 00:00, in local time.
    return QDateTime(end.addSecs(-seconds).date(), QTime(0, 0));
}

// A year back and a day on: the 29th of February ends a year that starts on the 2nd of March,
// a day past the month's end carrying into the next month.
QDateTime dayAfterOneYearBefore(const QDateTime& end) {
    const QDate day = end.date();
    // Counts from the first of the month, which exists in every year, and adds the whole day
    // number to land one day later: 2024-05-10 gives 2023-05-01 plus 10 days, 2023-05-11.
    return QDateTime(QDate(day.year() - 1, day.month(), 1).addDays(day.day()), QTime(0, 0));
}

PresetShape shapeOf(JmaShindoPreset preset, const QDateTime& end) {
    const QDateTime& epoch = JmaShindoService::epoch();
    switch (preset) {
        case JmaShindoPreset::week:
            return {startOfDayBefore(end, kSixDaysSeconds)};
        case JmaShindoPreset::monthShindo3:
            return {startOfDayBefore(end, kTwentyNineDaysSeconds), 0.0, QStringLiteral("3")};
        case JmaShindoPreset::yearShindo5:
            return {dayAfterOneYearBefore(end), 0.0, QStringLiteral("A")};
        case JmaShindoPreset::rankByIntensity:
            return {epoch, 0.0, QStringLiteral("1"), JmaShindoSort::maxIntensity};
        case JmaShindoPreset::rankByMagnitude:
            return {epoch, 0.0, QStringLiteral("1"), JmaShindoSort::magnitude};
        case JmaShindoPreset::shindo7:
            return {epoch, 0.0, QStringLiteral("7")};
        case JmaShindoPreset::shindo6weak:
            return {epoch, 0.0, QStringLiteral("C")};
        case JmaShindoPreset::m7:
            return {epoch, 7.0, QStringLiteral("1"), JmaShindoSort::magnitude};
        case JmaShindoPreset::yearlyCount:
            return {epoch, 0.0, QStringLiteral("1"), JmaShindoSort::newest, JmaShindoComp::yearly};
    }
    // Each enumerator returns above, so a new preset needs its own case; reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}

}  // namespace

JmaShindoQuery jmaShindoPresetQuery(JmaShindoPreset preset, const QDateTime& end) {
    const PresetShape shape = shapeOf(preset, end);
    JmaShindoQuery query;
    query.from = shape.from;
    query.to = QDateTime(end.date(), kPresetEndOfDay);
    query.minMag = shape.minMag;
    query.maxMag = kPresetMaxMagnitude;
    query.minDepth = 0;
    query.maxDepth = kPresetMaxDepthKm;
    // The preset's intensity code goes into maxInt alone; this one stays the same for all presets.
    query.obsInt = QStringLiteral("1");
    query.maxInt = shape.maxInt;
    query.sort = shape.sort;
    query.comp = shape.comp;
    return query;
}

}  // namespace varnek
