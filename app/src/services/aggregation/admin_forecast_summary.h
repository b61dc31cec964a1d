#pragma once

#include <QString>
#include <QtGlobal>

#include "io/insertion_ordered_map.h"

namespace varnek {

// The forecast intensity class of each administrative region near an early
// warning's epicentre. Built once and then only shared: readers hold it through
// a pointer to const.
struct AdminForecastSummary {
    // Region name -> JMA class text, in the order the regions were forecast.
    InsertionOrderedMap<QString> regions{};
    QString maxShindo = QStringLiteral("0");
    qint64 warnRegionCount = 0;  // regions forecast at class 5- or above

    bool hasValue() const {
        return !regions.isEmpty() && !maxShindo.isEmpty() && maxShindo != QLatin1String("0");
    }
};

namespace admin_forecast_classes {

// Stores `classText` under `name` only when it is a stronger class than the one
// held there (a missing one counting as "0"); an unreadable class counts as 0.
void raise(InsertionOrderedMap<QString>& classes, const QString& name, const QString& classText);

}  // namespace admin_forecast_classes

}  // namespace varnek
