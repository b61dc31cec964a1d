#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "models/earthquake_event.h"

namespace varnek {

// The forecast intensity class of each administrative region near an early warning's epicentre.
struct AdminForecastSummary {
    QMap<QString, QString> regions{};  // region name -> JMA class text
    QString maxShindo = QStringLiteral("0");
    qint64 warnRegionCount = 0;  // regions forecast at class 5- or above

    bool hasValue() const {
        return !regions.isEmpty() && !maxShindo.isEmpty() && maxShindo != QLatin1String("0");
    }
};

// The process-wide regional intensity forecast of early warnings, as its readers see it: they
// read a summary and never compute one. The region load and the per-region computation are not
// part of this build yet, so the forecast is never ready and has no summary for any event.
class AdminIntensityForecast {
public:
    static AdminIntensityForecast& instance();

    bool ready() const { return false; }
    // None while not ready (always, for now).
    std::optional<AdminForecastSummary> summaryFor(const EarthquakeEvent& event) const;

private:
    AdminIntensityForecast() = default;
};

}  // namespace varnek
