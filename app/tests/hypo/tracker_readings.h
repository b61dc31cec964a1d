#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <cmath>
#include <optional>

#include "models/station.h"

namespace varnek::testing {

// A tracker-time origin in 2025, in seconds since the epoch.
inline constexpr double kTrackerT0 = 1'765'800'000.0;

// One K-NET reading with an instrumental intensity at tracker time t (seconds).
inline Station trackerReading(const QString& id, double lat, double lon,
                              std::optional<double> shindo, double t,
                              const QString& kind = QStringLiteral("knet")) {
    Station station;
    station.id = id;
    station.name = id;
    station.lat = lat;
    station.lon = lon;
    station.kind = kind;
    station.shindo = shindo;
    station.time = QDateTime::fromMSecsSinceEpoch(std::llround(t * 1000.0), QTimeZone::utc());
    return station;
}

}  // namespace varnek::testing
