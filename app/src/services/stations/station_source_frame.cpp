/*
 * Reads one network's JSON member into a StationSourceFrame. The time and counts are taken first,
 * then each row becomes a Station that carries the given kind. A bad member or row throws out of
 * the whole read, so the caller gets a complete frame or none.
 */
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/json_members.h"
#include "services/stations/station_feed.h"

namespace varnek {
namespace {

namespace members = json_members;

int stationFrameCount(const nlohmann::json& frame, const char* key) {
    const qint64 count = members::requireInteger(frame, key);
    // Without this check the narrowing to int would silently change the value: 4'294'967'297 would
    // become 1.
    if (count < std::numeric_limits<int>::min() || count > std::numeric_limits<int>::max()) {
        throw RangeError(std::string(key) + " is out of range");
    }
    return int(count);
}

// A null reading becomes an empty optional, which keeps "no reading" distinct from a measured 0.
std::optional<double> stationRowReading(const nlohmann::json& value, const char* what) {
    return value.is_null() ? std::nullopt : std::optional(members::numberValue(value, what));
}

// [id, name, latitude, longitude, intensity, PGA, reading time?]: a row of six takes the
// frame's time, a null seventh element gives none.
Station stationOfRow(const nlohmann::json& row, const QString& kind, const QDateTime& frameTime) {
    if (!row.is_array()) {
        throw TypeError("station row is not a list");
    }
    // Must come before the indexing below, since operator[] on a const JSON array does not check
    // its bounds. Elements after the seventh are ignored.
    if (row.size() < 6) {
        throw FormatError("station row has fewer than six elements");
    }
    Station station;
    station.id = members::textValue(row[0], "station id");
    station.name = members::textValue(row[1], "station name");
    station.lat = members::numberValue(row[2], "station latitude");
    station.lon = members::numberValue(row[3], "station longitude");
    station.kind = kind;
    station.shindo = stationRowReading(row[4], "station intensity");
    station.pga = stationRowReading(row[5], "station PGA");
    if (row.size() == 6) {
        station.time = frameTime;
    } else if (!row[6].is_null()) {
        station.time = members::utcTimeValue(row[6], "station reading time");
    }
    return station;
}

}  // namespace

StationSourceFrame StationSourceFrame::fromFeed(const QString& stationKind,
                                                const nlohmann::json& frame) {
    members::requireObject(frame, "station frame");
    StationSourceFrame result;
    const QDateTime frameTime = members::requireUtcTime(frame, "at");
    result.at = frameTime.toMSecsSinceEpoch();
    result.stationCount = stationFrameCount(frame, "stationCount");
    result.onlineCount = stationFrameCount(frame, "onlineCount");
    // The lag is read as an integer and widened to double; without one, lagSeconds stays empty.
    if (const std::optional<qint64> lag = members::optionalInteger(frame, "lagSeconds")) {
        result.lagSeconds = double(*lag);
    }
    const nlohmann::json& rows = members::requireArray(frame, "rows");
    result.stations.reserve(qsizetype(rows.size()));
    for (const nlohmann::json& row : rows) {
        result.stations.append(stationOfRow(row, stationKind, frameTime));
    }
    return result;
}

}  // namespace varnek
