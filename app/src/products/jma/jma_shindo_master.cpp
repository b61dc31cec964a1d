/*
 * Turns the period texts of the master data into date-times, with a fallback for each end when its
 * text does not parse.
 */
#include "products/jma/jma_shindo_master.h"

#include <QDate>

#include "clock/clock.h"
#include "clock/iso_time.h"

namespace varnek {
namespace {

// The database's records begin in 1919.
constexpr int kFirstDatabaseYear = 1919;

std::optional<QDateTime> readDateTime(const QString& text) {
    const std::optional<qint64> ms = iso_time::parse(text);
    if (!ms) {
        return std::nullopt;
    }
    // No time zone is given, so the result is in local time, like the startOfDay() fallback of
    // firstDate.
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

}  // namespace

QDateTime JmaShindoMaster::firstDate() const {
    return readDateTime(periodStart).value_or(QDate(kFirstDatabaseYear, 1, 1).startOfDay());
}

QDateTime JmaShindoMaster::lastDate(const Clock& clock) const {
    return readDateTime(periodEnd).value_or(QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
}

}  // namespace varnek
